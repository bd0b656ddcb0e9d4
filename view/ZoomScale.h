#pragma once
// The zoom track bar's scale: position p stands for the dimension 0.003·e^(p/15), so each step
// widens the field by the same factor. The windows and the monitor's framing share it.
#include "Mathematics.h"

// The dimension position P stands for.
Extended DimOfZoomPosition(Extended Position);
// The inverse, truncated toward zero; callers clamp it to the bar and keep a dimension that is not
// positive (NaN or minus infinity here) away.
Extended ZoomPositionOfDim(Extended Dim);
