#pragma once

#include "Architecture/Architecture.h"
#include "Architecture/StoreyDesc.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Utilities/BasicProperty.h"

#include <memory>
#include <string>
#include <vector>

namespace apptest
{
// A site manager whose current site is a real model with one storey and the
// default environment, and a current altitude that moves between the model's
// levels as a site's does. The site and the altitude are observable values.
// Each storey request the application forwards is written into `calls`:
// "index:<n>", "up" and "down".
class FakeStoreySiteManager : public core::IArchitectureSiteManager
{
public:
    FakeStoreySiteManager() { open(); }
    ~FakeStoreySiteManager() override { clear(); }

    // A new site with an empty model at altitude 0.
    void open()
    {
        clear();
        mModel = std::make_unique<arch::Architecture>(9);
        mModel->createDefaultEnvironment();
        mModel->createStorey();
        mAltitude.set(0.0f);
        mSite.set(siteMarker());
    }
    // No site is current any more; its model is let go.
    void clear()
    {
        if (!mModel)
            return;
        mSite.set(nullptr);
        mModel->setCurrentCommandGroup(nullptr);
        mModel->clearCurrentStorey();
        mModel.reset();
    }

    arch::Architecture& model() const { return *mModel; }
    void setAltitude(float altitude) { mAltitude.set(altitude); }

    core::ArchitectureSite* architectureSite() const override { return mSite.get(); }
    void setArchitectureCommandGroup(utilities::UndoCommandGroup* group) override
    {
        if (mModel)
            mModel->setCurrentCommandGroup(group);
    }
    arch::Architecture* architecture() const override { return mSite.get() ? mModel.get() : nullptr; }
    float currentStoreyAltitude() const override { return mAltitude.get(); }
    int currentStoreyIndex() const override
    {
        const std::vector<float> levels = altitudes();
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i] - 0.001f <= mAltitude.get() && mAltitude.get() <= levels[i] + 0.001f)
                return static_cast<int>(i);
        return 0;
    }
    float storeyAltitude(int index) const override { return altitudes().at(static_cast<size_t>(index)); }
    void setCurrentStoreyIndex(int index) override
    {
        calls.push_back("index:" + std::to_string(index));
        const std::vector<float> levels = altitudes();
        if (index >= 0 && index < static_cast<int>(levels.size()))
            mAltitude.set(levels[static_cast<size_t>(index)]);
    }
    void goToUpperStorey() override
    {
        calls.push_back("up");
        for (float level : altitudes())
            if (level > mAltitude.value())
            {
                mAltitude.set(level);
                return;
            }
    }
    void goToLowerStorey() override
    {
        calls.push_back("down");
        const std::vector<float> levels = altitudes();
        for (auto level = levels.rbegin(); level != levels.rend(); ++level)
            if (*level < mAltitude.value())
            {
                mAltitude.set(*level);
                return;
            }
    }

    void emptySlot() {}

    std::vector<std::string> calls;

private:
    std::vector<float> altitudes() const
    {
        std::vector<float> levels;
        if (mModel)
            for (const arch::Architecture::StoreyDesc* desc : mModel->storeyDescs())
                levels.push_back(desc->mAltitude);
        return levels;
    }
    // The application only asks whether a site is current; this address is
    // never dereferenced.
    static core::ArchitectureSite* siteMarker()
    {
        static int marker = 0;
        return reinterpret_cast<core::ArchitectureSite*>(&marker);
    }

    std::unique_ptr<arch::Architecture> mModel;
    utilities::BasicProperty<core::ArchitectureSite*, FakeStoreySiteManager, &FakeStoreySiteManager::emptySlot> mSite{
        this, nullptr};
    utilities::BasicProperty<float, FakeStoreySiteManager, &FakeStoreySiteManager::emptySlot> mAltitude{this, 0.0f};
};
} // namespace apptest
