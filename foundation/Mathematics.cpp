/*
 * Scalar helpers on long double built over <cmath>: the inverse functions all go through ArcTan2,
 * and the angle reductions go through the truncating Int and Frac.
 */
#include "Mathematics.h"

#include <cmath>

Extended DegToRad(Extended X) {
    return X * DegFactor;
}
Extended RadToDeg(Extended X) {
    return X * RadFactor;
}

Extended Poly1(Extended C0, Extended C1, Extended T) {
    return C0 + C1 * T;
}
Extended Poly2(Extended C0, Extended C1, Extended C2, Extended T) {
    return C2 * T * T + C1 * T + C0;
}
Extended Poly3(Extended C0, Extended C1, Extended C2, Extended C3, Extended T) {
    return C3 * T * T * T + C2 * T * T + C1 * T + C0;
}
Extended Poly4(Extended C0, Extended C1, Extended C2, Extended C3, Extended C4, Extended T) {
    return C4 * T * T * T * T + C3 * T * T * T + C2 * T * T + C1 * T + C0;
}

void SinCos(Extended X, Extended& S, Extended& C) {
    Extended s = std::sin(X), c = std::cos(X);
    S = s;
    C = c;
}

Extended ArcTan2(Extended Y, Extended X) {
    if (Y == 0 && X == 0) return 0;
    Extended a = std::atan2(Y, X);
    return a == -Pi ? Pi : a; // atan2(-0, x<0) is -pi; the half-open range wants +pi
}

Extended ArcSin(Extended X) {
    // For X in [-1, 1] the cosine sqrt(1 - X*X) is never negative, so the result lies in [-pi/2,
    // pi/2]; ArcCos below gives [0, pi] the same way.
    return ArcTan2(X, std::sqrt(1 - X * X));
}
Extended ArcCos(Extended X) {
    return ArcTan2(std::sqrt(1 - X * X), X);
}
Extended Tan(Extended X) {
    return std::sin(X) / std::cos(X);
}
Extended Power(Extended Base, Extended Exponent) {
    return std::exp(Exponent * std::log(Base));
}
int32_t Sign(Extended X) {
    return X > 0 ? 1 : (X < 0 ? -1 : 0);
}

Extended Int(Extended X) {
    return std::trunc(X);
}
Extended Frac(Extended X) {
    return X - std::trunc(X);
}

Extended NormalizeRadians(Extended X) {
    // X is counted in whole turns and only the fraction kept: 3.5 pi is 1.75 turns, fraction 0.75,
    // a = 1.5 pi, which the next line folds to -0.5 pi.
    Extended a = Frac(X * 0.5L / Pi) * TwoPi;
    if (a > Pi) a -= TwoPi;
    if (a < -Pi) a += TwoPi;
    return a;
}

Extended NormalizeRadians2Pi(Extended X) {
    Extended a = NormalizeRadians(X);
    if (a < 0) a += TwoPi;
    return a;
}

Extended ReduceArcSeconds(Extended X) {
    // Int truncates toward zero, so -1300000 takes away -1 circle and gives -4000, not 1292000.
    return X - FullCircleArcSeconds * Int(X / FullCircleArcSeconds);
}
