#pragma once

namespace arch
{
class Architecture;

// The container of every element of the building.
class Storey
{
public:
    explicit Storey(Architecture* architecture);
    virtual ~Storey();
    Storey(const Storey&) = delete;
    Storey& operator=(const Storey&) = delete;

    Architecture* architecture() const { return mArchitecture; }

private:
    Architecture* mArchitecture;
};
} // namespace arch
