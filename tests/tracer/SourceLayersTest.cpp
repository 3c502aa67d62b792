// Pieces on their solids' layers (--source-layers) under every option set: the
// same geometry as on the current layer where nothing is joined or chained,
// every piece on the layer of a solid it lies on, and the record count that the
// picture's legend shows.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Tracer.h"
#include "TracerTestUtil.h"

namespace {

using namespace tracer_test;

// A plan on five layers of two groups: a row of rooms, a room drawn over two
// of them, a circle table on a room's corner and a ring on the last room.
void FillPlan(TJGdata& JG) {
  const int32_t layer[][2] = {{1, 2}, {1, 2}, {1, 5}, {3, 2}, {15, 15}};
  for (int k = 0; k < 5; ++k) {
    const double x = 20.0 * k;
    AddQuad(JG, x, 0, x + 20, 0, x + 20, 20, x, 20);
    JG.EntSld4[static_cast<size_t>(JG.EntSld4N - 1)].att.LGrp = layer[k][0];
    JG.EntSld4[static_cast<size_t>(JG.EntSld4N - 1)].att.Lay = layer[k][1];
  }
  AddQuad(JG, 30, 10, 50, 10, 50, 30, 30, 30);
  JG.EntSld4[static_cast<size_t>(JG.EntSld4N - 1)].att.Lay = 7;
  AddCircle(JG, 60, 20, 5, 1, 0, 0, 0, 100);
  JG.EntSldC[0].att.LGrp = 2;
  AddRing(JG, false, 90, 10, 8, 1, 0, 0, 6.28318530717959, 4);
  JG.EntSldO[0].att.Lay = 9;
}

std::vector<std::string> Reply(const TraceOptions& options) {
  TJGdata JG;
  FillPlan(JG);
  JG.S_Init();
  BuildTraceReply(JG, options);
  return ReplyLines(JG);
}

bool LayerRecord(const std::string& r) { return r.rfind("lg", 0) == 0 || r.rfind("ly", 0) == 0; }

std::vector<std::string> WithoutLayerRecords(std::vector<std::string> r) {
  std::erase_if(r, LayerRecord);
  return r;
}

const char* const kOptionSets[] = {
    "",        "diagonals",          "merge-overlaps", "outline",         "colour-borders",
    "join",    "outline join",       "polylines",      "outline polylines", "colour-borders join polylines",
};

TraceOptions Options(const std::string& names, bool layers) {
  TraceOptions options;
  std::string name;
  for (size_t i = 0; i <= names.size(); ++i) {
    if (i == names.size() || names[i] == ' ') {
      if (!name.empty()) {
        EXPECT_TRUE(SetTraceOption(options, name)) << name;
      }
      name.clear();
    } else {
      name += names[i];
    }
  }
  options.sourceLayers = layers;
  return options;
}

TEST(SourceLayers, SameGeometryAndOnlyTheSolidsLayers) {
  TJGdata plan;
  FillPlan(plan);
  const std::set<std::string> solidsLayers = {"lg1", "lg3", "lgF", "lg2", "lg0", "ly2", "ly5",
                                              "lyF", "ly7", "ly0", "ly9"};
  for (const char* names : kOptionSets) {
    SCOPED_TRACE(names);
    const TraceOptions options = Options(names, true);
    const std::vector<std::string> layered = Reply(options);
    const std::vector<std::string> current = Reply(Options(names, false));
    // The host's current layer group and layer (0, 0) are the last ones the
    // reply sets, after the pieces on the solids' layers.
    size_t layerRecords = 0;
    std::string lastGroup, lastLayer;
    for (const std::string& r : layered) {
      if (!LayerRecord(r)) continue;
      ++layerRecords;
      EXPECT_TRUE(solidsLayers.count(r)) << r;
      (r[1] == 'g' ? lastGroup : lastLayer) = r;
    }
    EXPECT_EQ(lastGroup, "lg0");
    EXPECT_EQ(lastLayer, "ly0");
    EXPECT_FALSE(LayerRecord(layered[layered.size() - 3]));
    EXPECT_GT(layerRecords, 4u);
    if (!options.join && !options.polylines) {
      EXPECT_EQ(WithoutLayerRecords(layered), WithoutLayerRecords(current));
    } else {
      // Kept apart by layer, never fewer pieces.
      EXPECT_GE(WithoutLayerRecords(layered).size(), WithoutLayerRecords(current).size());
    }
    // The picture's legend counts what the reply holds after its header.
    TJGdata JG;
    FillPlan(JG);
    const size_t header = 4;  // layer group, layer, colour, line type (no width without "lw")
    EXPECT_EQ(layered.size(), header + TraceRecordCount(TraceSolids(JG, options)));
  }
}

// A polyline block lies on one layer: no layer record inside one.
TEST(SourceLayers, NoLayerRecordInsideAPolylineBlock) {
  for (const char* names : {"polylines", "outline polylines", "colour-borders join polylines"}) {
    SCOPED_TRACE(names);
    bool inside = false;
    for (const std::string& r : Reply(Options(names, true))) {
      if (r == "pl") inside = true;
      if (r == "#") inside = false;
      EXPECT_FALSE(inside && LayerRecord(r)) << r;
    }
  }
}

}  // namespace
