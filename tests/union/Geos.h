// A thin owner of GEOS geometries (its reentrant C API) for the union tests:
// a context, geometries freed with it, and the few operations the tests use.
#pragma once

#include <geos_c.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace geos_test {

struct XY {
  double x = 0.0, y = 0.0;
};

class Geos {
 public:
  struct Free {
    GEOSContextHandle_t h;
    void operator()(GEOSGeometry* g) const { GEOSGeom_destroy_r(h, g); }
  };
  using Geom = std::unique_ptr<GEOSGeometry, Free>;

  Geos() : h_(GEOS_init_r()) { GEOSContext_setErrorMessageHandler_r(h_, OnError, nullptr); }
  ~Geos() { GEOS_finish_r(h_); }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;

  // Takes a result of GEOS; a null one (GEOS failed) throws.
  Geom Own(GEOSGeometry* g) const {
    if (g == nullptr) throw std::runtime_error("GEOS operation failed");
    return Geom(g, Free{h_});
  }

  // The polygon of a closed ring of points (the first not repeated at the
  // end), as it is: it may cross itself.
  Geom Polygon(const std::vector<XY>& ring) const {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, static_cast<unsigned>(ring.size() + 1), 2);
    for (size_t i = 0; i <= ring.size(); ++i) {
      const XY& p = ring[i % ring.size()];
      GEOSCoordSeq_setXY_r(h_, seq, static_cast<unsigned>(i), p.x, p.y);
    }
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h_, seq);
    return Own(GEOSGeom_createPolygon_r(h_, shell, nullptr, 0));
  }

  Geom Line(XY a, XY b) const {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, 2, 2);
    GEOSCoordSeq_setXY_r(h_, seq, 0, a.x, a.y);
    GEOSCoordSeq_setXY_r(h_, seq, 1, b.x, b.y);
    return Own(GEOSGeom_createLineString_r(h_, seq));
  }

  Geom Point(XY p) const { return Own(GEOSGeom_createPointFromXY_r(h_, p.x, p.y)); }

  Geom Empty() const { return Own(GEOSGeom_createEmptyPolygon_r(h_)); }

  // A collection of the geometries, which it takes over.
  Geom Collection(std::vector<Geom>&& parts) const {
    std::vector<GEOSGeometry*> raw;
    for (Geom& g : parts) raw.push_back(g.release());
    parts.clear();
    return Own(GEOSGeom_createCollection_r(h_, GEOS_GEOMETRYCOLLECTION, raw.data(),
                                           static_cast<unsigned>(raw.size())));
  }

  // The polygons of g with area, with every polygon GEOS's repair makes of an
  // invalid one (a self-crossing ring gives the polygons of both its loops);
  // lines and points are left out.
  void PolygonsOf(const GEOSGeometry* g, std::vector<Geom>& out) const {
    const int type = GEOSGeomTypeId_r(h_, g);
    if (type == GEOS_POLYGON) {
      if (GEOSisValid_r(h_, g) != 1) {
        Geom valid = Own(GEOSMakeValid_r(h_, g));
        PolygonsOf(valid.get(), out);
        return;
      }
      double area = 0.0;
      GEOSArea_r(h_, g, &area);
      if (area > 0.0) out.push_back(Own(GEOSGeom_clone_r(h_, g)));
      return;
    }
    if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
      for (int i = 0; i < GEOSGetNumGeometries_r(h_, g); ++i) {
        PolygonsOf(GEOSGetGeometryN_r(h_, g, i), out);
      }
    }
  }

  // The union of the polygons of g as one polygonal geometry (possibly empty).
  Geom Area(const GEOSGeometry* g) const {
    std::vector<Geom> parts;
    PolygonsOf(g, parts);
    if (parts.empty()) return Empty();
    return Own(GEOSUnaryUnion_r(h_, Collection(std::move(parts)).get()));
  }

  // With a grid size, the overlays below round every point to that grid as
  // they node the lines (snap rounding): their results then agree on shared
  // lines, and leave no slivers narrower than the grid.
  Geom Union(std::vector<Geom>&& parts, double grid = 0.0) const {
    if (parts.empty()) return Empty();
    const Geom all = Collection(std::move(parts));
    return Own(grid > 0.0 ? GEOSUnaryUnionPrec_r(h_, all.get(), grid) : GEOSUnaryUnion_r(h_, all.get()));
  }
  Geom Union(const GEOSGeometry* a, const GEOSGeometry* b, double grid = 0.0) const {
    return Own(grid > 0.0 ? GEOSUnionPrec_r(h_, a, b, grid) : GEOSUnion_r(h_, a, b));
  }
  Geom Difference(const GEOSGeometry* a, const GEOSGeometry* b, double grid = 0.0) const {
    return Own(grid > 0.0 ? GEOSDifferencePrec_r(h_, a, b, grid) : GEOSDifference_r(h_, a, b));
  }
  Geom SymDifference(const GEOSGeometry* a, const GEOSGeometry* b) const {
    return Own(GEOSSymDifference_r(h_, a, b));
  }
  Geom Boundary(const GEOSGeometry* g) const { return Own(GEOSBoundary_r(h_, g)); }
  Geom Clone(const GEOSGeometry* g) const { return Own(GEOSGeom_clone_r(h_, g)); }

  double Length(const GEOSGeometry* g) const {
    double len = 0.0;
    GEOSLength_r(h_, g, &len);
    return len;
  }

  GEOSContextHandle_t h() const { return h_; }

 private:
  static void OnError(const char* message, void*) {
    std::fprintf(stderr, "GEOS: %s\n", message);
  }
  GEOSContextHandle_t h_;
};

// A geometry prepared for many distance queries.
class Near {
 public:
  Near(const Geos& geos, const GEOSGeometry* g)
      : geos_(geos), prepared_(GEOSPrepare_r(geos.h(), g)) {}
  ~Near() { GEOSPreparedGeom_destroy_r(geos_.h(), prepared_); }
  Near(const Near&) = delete;
  Near& operator=(const Near&) = delete;

  double Distance(XY p) const {
    const Geos::Geom point = geos_.Point(p);
    double d = -1.0;
    GEOSPreparedDistance_r(geos_.h(), prepared_, point.get(), &d);
    return d;
  }

 private:
  const Geos& geos_;
  const GEOSPreparedGeometry* prepared_;
};

}  // namespace geos_test
