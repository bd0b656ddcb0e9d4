#pragma once
// The two scenes the drawing benchmarks share: the default scene at 1 January 2000, 12:00 UT, and
// the same scene with 500 000 "all objects" dots (random orbits of 1.5 to 4 AU).
#include "SolarSystem.h"

#include <cmath>
#include <memory>
#include <random>

inline TSolarSystem& DrawBenchScene(bool AllObjects) {
    static TSolarSystem* scenes[2] = {nullptr, nullptr};
    TSolarSystem*& s = scenes[AllObjects];
    if (!s) {
        s = new TSolarSystem;
        if (AllObjects) {
            std::mt19937 rng(404);
            std::uniform_real_distribution<double> a(1.5, 4.0), e(0, 0.3), incl(0, 30), angle(0, 360);
            s->AsteroidsFullList().Reserve(500000);
            for (int i = 0; i < 500000; ++i) {
                TOrbitalElements el;
                el.Epoch = 2451545;
                el.A = a(rng);
                el.Ecc = e(rng);
                el.Incl = incl(rng);
                el.Node = angle(rng);
                el.Peri = angle(rng);
                el.L = angle(rng);
                el.N = 0.9856076686L / (el.A * std::sqrt(el.A));
                s->AsteroidsFullList().Add(el);
            }
        }
        s->SetDate(TCalendarDate{1, 1, 2000, 12, 0, 0, 0});
    }
    return *s;
}
