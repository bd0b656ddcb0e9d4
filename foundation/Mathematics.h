#pragma once
// Scalar helpers of the numeric base: degree/radian conversion, time polynomials,
// inverse trigonometry and angle reduction. All arithmetic is in 80-bit extended precision.

#include <cstdint>

using Extended = long double;

constexpr Extended Pi = 3.14159265358979323846264338327950288L;
constexpr Extended HalfPi = Pi / 2;
constexpr Extended TwoPi = Pi * 2;
constexpr Extended DegFactor = 0.017453292519943295769L;  // pi / 180
constexpr Extended RadFactor = 57.295779513082320877L;    // 180 / pi
constexpr Extended ArcSecond = 4.8481368110953599359e-6L; // pi / 648000
constexpr Extended FullCircleArcSeconds = 1296000.0L;

Extended DegToRad(Extended X);
Extended RadToDeg(Extended X);

Extended Poly1(Extended C0, Extended C1, Extended T);
Extended Poly2(Extended C0, Extended C1, Extended C2, Extended T);
Extended Poly3(Extended C0, Extended C1, Extended C2, Extended C3, Extended T);
Extended Poly4(Extended C0, Extended C1, Extended C2, Extended C3, Extended C4, Extended T);

void SinCos(Extended X, Extended& S, Extended& C);
// Angle of the point (X, Y) in (-pi, pi]; (0, 0) gives 0.
Extended ArcTan2(Extended Y, Extended X);
Extended ArcSin(Extended X);
Extended ArcCos(Extended X);
Extended Tan(Extended X);
Extended Power(Extended Base, Extended Exponent);
int32_t Sign(Extended X);

// Int and Frac truncate toward zero, as every reduction of the program expects.
Extended Int(Extended X);
Extended Frac(Extended X);

Extended NormalizeRadians(Extended X);    // [-pi, pi]
Extended NormalizeRadians2Pi(Extended X); // [0, 2pi)
Extended ReduceArcSeconds(Extended X);    // keeps the sign of X
