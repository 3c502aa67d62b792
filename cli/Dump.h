// vexa-cli --dump: the store as JSON Lines.
//
// Line 1 is the header object: every data field of TJGdata in declaration
// order under its own name (the w_ working fields first), fixed-size arrays
// whole, the growable buffers t_Mem and t_PLine up to their counts, Mojisyu as
// the ten objects of kinds 1 to 10. The entity arrays and EntNo are not in it:
// each entry of EntNo follows as one line of its own, in order, with "yn" and
// "no" and then the fields of the entity's record under their names ("att"
// nested). A text's record is nested as "txt", like the text of a dimension
// (whose line is "lin"), since its own field "no" would clash with the order
// list's. Blocks, kind 8, carry "px", "py", "nam".
//
// Numbers are written in the shortest form that reads back to the same double;
// non-finite values as the strings "INF", "-INF" and "NAN". Strings are UTF-8
// with \uXXXX escapes for control characters and lone surrogates.
#pragma once

#include <cstdio>

#include "JwwGaibu.h"

namespace vexa_cli {

// Writes the dump to out; false when writing failed.
bool DumpStore(const TJGdata& jg, std::FILE* out);

}  // namespace vexa_cli
