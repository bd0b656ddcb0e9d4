#pragma once
// Work shared over threads: the first part on the caller's thread, the others beside it.
#include <cstddef>
#include <thread>
#include <vector>

// Work(k) for k = 0 .. Threads - 1; returns when every part is done.
template <class F> void RunOnThreads(unsigned Threads, F&& Work) {
    std::vector<std::thread> workers;
    workers.reserve(Threads > 1 ? Threads - 1 : 0);
    for (unsigned k = 1; k < Threads; ++k)
        workers.emplace_back([&Work, k] { Work(k); });
    Work(0u);
    for (auto& w : workers)
        w.join();
}

// Work(From, To) over Count items cut into Threads even slices.
template <class F> void RunSlices(size_t Count, unsigned Threads, F&& Work) {
    RunOnThreads(Threads, [&](unsigned k) { Work(Count * k / Threads, Count * (k + 1) / Threads); });
}
