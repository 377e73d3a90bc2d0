/*
 * Draws integers from one generator behind a mutex, or from a replacement function when one is
 * set. Both methods reach the same function-local static, which is built on first use and so also
 * works from other static constructors.
 */
#include "ScriptEngine/ScriptRandom.h"

#include <ctime>
#include <mutex>
#include <random>

namespace
{

struct SharedGenerator
{
    std::mutex mutex;
    bool seeded = false;
    std::minstd_rand engine;
    std::function<int()> replacement;
};

SharedGenerator& sharedGenerator()
{
    static SharedGenerator generator;
    return generator;
}

}  // namespace

int ScriptRandom::draw()
{
    SharedGenerator& generator = sharedGenerator();
    std::lock_guard<std::mutex> lock(generator.mutex);
    // The replacement runs with the mutex held, so it must not call draw or setDraw itself.
    if (generator.replacement)
        return generator.replacement();
    if (!generator.seeded)
    {
        generator.engine.seed(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
        generator.seeded = true;
    }
    // The C library's rand() is no substitute: its range here is 0..2^31-1,
    // which would put Math.random far above 1.
    std::uniform_int_distribution<int> range(0, kMaximum);
    return range(generator.engine);
}

void ScriptRandom::setDraw(std::function<int()> draw)
{
    SharedGenerator& generator = sharedGenerator();
    std::lock_guard<std::mutex> lock(generator.mutex);
    generator.replacement = std::move(draw);
}
