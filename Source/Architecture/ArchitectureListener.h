#pragma once

namespace arch
{
class Environment;
class Storey;

// Observer of the architecture; every callback does nothing by default.
class ArchitectureListener
{
public:
    // A storey was created and made current.
    virtual void storeyCreated(Storey*) {}
    // A storey is about to be deleted.
    virtual void storeyDestroyed(Storey*) {}
    // A new environment was created.
    virtual void environmentChanged(Environment*) {}

protected:
    ~ArchitectureListener() = default;
};
} // namespace arch
