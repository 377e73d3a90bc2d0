#pragma once

// Seeded mutations of script texts for robustness runs: byte and word edits,
// inserted brackets, quotes and keywords, and extreme number literals.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// One to `maxEdits` random edits of `script`.
std::string mutateScript(std::string script, std::mt19937& rng, int maxEdits = 4);

// A mutation of a script of `corpus`; now and then of two scripts joined, so
// that mutations meet more context.
std::string mutatedInput(const std::vector<std::string>& corpus, std::mt19937& rng, int maxEdits = 4);

// The number in the environment variable `name`, or `fallback` when it is
// unset or empty (run counts and seeds of the robustness runs).
uint64_t fuzzSetting(const char* name, uint64_t fallback);
