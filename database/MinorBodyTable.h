#pragma once
// The one table layout of minor-body elements that the main program and the importer share.

#include "TableStore.h"

#include <vector>

// The fourteen fields NO ... Computer; without Reference and Computer the twelve of a table made
// empty by the main program.
std::vector<TFieldDef> MinorBodyFields(bool WithReferenceAndComputer = true);
// The primary index on NO and the seven secondary indexes, in the order they are built.
std::vector<TIndexDef> MinorBodyIndexes();
