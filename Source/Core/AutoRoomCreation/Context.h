#pragma once

#include <string>

namespace arch
{
class Storey;
}

namespace AutoRoomCreation
{
// What the automatic room creation needs from the application: the storey
// being edited and the name a new room gets. The application installs one
// with setContext; without one, the room creation logs an ERROR and changes
// nothing.
class Context
{
public:
    virtual ~Context() = default;

    // The storey the editing tools work on; null when there is none.
    virtual arch::Storey* currentStorey() = 0;
    // The name of a new room, or of a new terrain with isTerrain true.
    virtual std::string createRoomLabel(bool isTerrain) = 0;
};

// Installs the context (not owned); null removes it.
void setContext(Context* context);
Context* context();
} // namespace AutoRoomCreation
