#pragma once
// Extended reals stored in their ten significant bytes. A long double occupies 16 bytes in memory
// on x86-64, so a minor body's eight elements and its position would take 176 bytes as plain
// records; packed they take 110, which keeps a whole element table of "all objects" in memory
// (half a million bodies) at under 200 bytes per body. Values convert implicitly both ways and
// round-trip exactly.

#include "Elements.h"
#include "Matrices.h"

#include <cstdint>
#include <cstring>
#include <limits>

class TCompactExtended {
  public:
    // Where long double is not the x87 80-bit format, the value is stored as it is.
    static constexpr size_t Size =
        std::numeric_limits<Extended>::digits == 64 && sizeof(Extended) >= 10 ? 10 : sizeof(Extended);

    TCompactExtended() : TCompactExtended(Extended(0)) {}
    TCompactExtended(Extended Value) { Store(Value); }
    TCompactExtended& operator=(Extended Value) {
        Store(Value);
        return *this;
    }
    operator Extended() const {
        Extended v = 0;
        std::memcpy(&v, FBytes, Size);
        return v;
    }
    TCompactExtended& operator+=(Extended V) { return *this = Extended(*this) + V; }
    TCompactExtended& operator-=(Extended V) { return *this = Extended(*this) - V; }
    TCompactExtended& operator*=(Extended V) { return *this = Extended(*this) * V; }
    TCompactExtended& operator/=(Extended V) { return *this = Extended(*this) / V; }

  private:
    void Store(Extended Value) { std::memcpy(FBytes, &Value, Size); }
    uint8_t FBytes[Size];
};
static_assert(sizeof(TCompactExtended) == TCompactExtended::Size);

// TVector in 30 bytes; reads as a TVector wherever one is expected.
struct TCompactVector {
    TCompactExtended X, Y, Z;

    TCompactVector() = default;
    TCompactVector(const TVector& V) : X(V.X), Y(V.Y), Z(V.Z) {}
    operator TVector() const { return {X, Y, Z}; }
};

// TOrbitalElements in 80 bytes, fields in the same order and with the same names.
struct TCompactElements {
    TCompactExtended Epoch, Incl, Node, Peri, A, N, Ecc, L;

    TCompactElements() = default;
    TCompactElements(const TOrbitalElements& E)
        : Epoch(E.Epoch), Incl(E.Incl), Node(E.Node), Peri(E.Peri), A(E.A), N(E.N), Ecc(E.Ecc), L(E.L) {}
    operator TOrbitalElements() const {
        TOrbitalElements e;
        e.Epoch = Epoch, e.Incl = Incl, e.Node = Node, e.Peri = Peri, e.A = A, e.N = N, e.Ecc = Ecc, e.L = L;
        return e;
    }
};
