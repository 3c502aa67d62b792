// The solid tracer: outlines every triangle, quadrilateral, circle, ring-1 and
// ring-2 solid of the store as circle, arc and line records in its reply
// buffer, each shared straight edge once. Shared by the window (OK) and
// vexa-cli, so both write the same bytes.
#pragma once

#include "JwwGaibu.h"

// Writes the circle and arc records of all round solids, then one line record
// per collected edge, into JG's reply buffer.
void TraceSolids(TJGdata& JG, bool diagonals);

// The whole reply of OK after S_Init: "bz" when the exchange file carried it,
// the host's current layer group, layer, colour, line type and width, then
// TraceSolids. The caller saves it with SaveTempFile.
void BuildTraceReply(TJGdata& JG, bool diagonals);
