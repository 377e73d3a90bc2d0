#pragma once

#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Core/AutoRoomCreation/Context.h"

#include <cstdio>
#include <string>

namespace core_test
{
// The application's part of the automatic room creation: the storey being
// edited, and room names "Room NN" or "Terrain NN", NN the smallest number
// (at least two digits) that no room of the storey is named with yet.
// Installs itself while it lives.
class FakeAutoRoomContext : public AutoRoomCreation::Context
{
public:
    explicit FakeAutoRoomContext(arch::Storey* storey = nullptr) : storey(storey)
    {
        AutoRoomCreation::setContext(this);
    }
    ~FakeAutoRoomContext() override
    {
        if (AutoRoomCreation::context() == this)
            AutoRoomCreation::setContext(nullptr);
    }
    FakeAutoRoomContext(const FakeAutoRoomContext&) = delete;
    FakeAutoRoomContext& operator=(const FakeAutoRoomContext&) = delete;

    arch::Storey* currentStorey() override { return storey; }
    std::string createRoomLabel(bool isTerrain) override
    {
        const char* const prefix = isTerrain ? "Terrain" : "Room";
        for (int number = 1;; ++number)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "%s %02d", prefix, number);
            if (!isTaken(name))
                return name;
        }
    }

    arch::Storey* storey;

private:
    bool isTaken(const std::string& name) const
    {
        if (!storey)
            return false;
        for (const arch::Room* room : storey->rooms())
            if (room->name() == name)
                return true;
        return false;
    }
};
} // namespace core_test
