#include "nutate404.h"

TNutationState Nutation;
const int32_t NutationTerms[NutationTermCount][9] = {};
const int32_t NutationFirstTerm[9] = {0, 0, 0, 0, 1, -171996, -1742, 92025, 89};
void ComputeNutation(Extended) {}
void Nutate(TVector&, Extended) {}
void SinCosMultiples(int, Extended, int) {}
