#pragma once

// The pseudo-random source of Math.random: integers 0..32767 from one
// generator that every engine of the process shares.

#include <functional>

class ScriptRandom
{
public:
    static constexpr int kMaximum = 32767;

    // The next integer in 0..kMaximum. The generator is seeded from the clock
    // on the first draw of the process and never again; draws from several
    // threads take turns.
    static int draw();

    // Replaces the draw for the whole process (tests); an empty function
    // restores the generator.
    static void setDraw(std::function<int()> draw);
};
