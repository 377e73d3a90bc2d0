#pragma once

#include "Architecture/ConstraintSurface.h"
#include "Core/Application/ISceneManager.h"
#include "Utilities/BasicProperty.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace core_test
{
// A scene manager that records what it is told, in order.
class FakeSceneManager : public core::ISceneManager
{
public:
    void updateApplicationEditionModeState(core::EEditionModeState state, float, int) override
    {
        states.push_back(state);
    }
    void addRecentTexture(const std::string& name) override { recentTextures.push_back(name); }
    void entityAddedToScene(core::Entity* entity) override { added.push_back(entity); }
    void entityRemovedFromScene(core::Entity* entity) override { removed.push_back(entity); }
    float wallTranslateGripHeight() const override { return gripHeight; }
    // Records the query, the flag as it answers, and appends the volumes set
    // in roofRemove and roofKeep.
    void computeRoofClipVolumes(const math::AABB3& box, bool isGable, bool isFree,
                                const std::function<bool()>& hasCommandGroup,
                                std::vector<math::ConvexVolume>& toRemove,
                                std::vector<math::ConvexVolume>& toKeep) override
    {
        roofQueries.push_back({box, isGable, isFree, hasCommandGroup && hasCommandGroup()});
        toRemove.insert(toRemove.end(), roofRemove.begin(), roofRemove.end());
        toKeep.insert(toKeep.end(), roofKeep.begin(), roofKeep.end());
    }

    // Records the query's flags and appends the same volumes.
    void computeRoofClipVolumesForObjects(const std::vector<arch::Object*>& objects, const math::AABB3& box,
                                          bool horizontalCut, bool includeLowObjects,
                                          const std::function<bool()>& withSideVolumes,
                                          std::vector<math::ConvexVolume>& toRemove,
                                          std::vector<math::ConvexVolume>& toKeep) override
    {
        objectRoofQueries.push_back(
            {objects, box, horizontalCut, includeLowObjects, withSideVolumes && withSideVolumes()});
        toRemove.insert(toRemove.end(), roofRemove.begin(), roofRemove.end());
        toKeep.insert(toKeep.end(), roofKeep.begin(), roofKeep.end());
    }

    struct ObjectRoofQuery
    {
        std::vector<arch::Object*> objects;
        math::AABB3 box;
        bool horizontalCut;
        bool includeLowObjects;
        bool withSideVolumes;
    };

    struct RoofQuery
    {
        math::AABB3 box;
        bool isGable;
        bool isFree;
        bool hasCommandGroup;
    };

    // A fixed camera at eye looking through target at pixel (0, 0); each
    // pixel moves the point looked through by pixelSize along world x
    // (right) and -y (down the screen). The ray meets the plane as the scene
    // manager's does: distance FLT_MAX when parallel, negative behind the eye,
    // and then the point 100 along the ray.
    math::Vector3<float>& projectScreenPoint(math::Vector3<float>& point, const math::Vector2<int32_t>& pixel,
                                             const math::Plane& plane, float* distance) override
    {
        const math::Vector3<float> through =
            target + math::Vector3<float>(static_cast<float>(pixel.x) * pixelSize,
                                          -static_cast<float>(pixel.y) * pixelSize, 0.0f);
        math::Vector3<float> direction = through - eye;
        direction = direction * (1.0f / direction.length());
        const float along = plane.normal.dot(direction);
        const float t = std::abs(along) <= 1.1920929e-7f ? FLT_MAX : -(plane.normal.dot(eye) + plane.d) / along;
        if (distance)
            *distance = t;
        point = eye + direction * (t == FLT_MAX || t < 0.0f ? 100.0f : t);
        ++projections;
        return point;
    }
    float snapDistance(const math::Vector3<float>& point) override
    {
        snapPoints.push_back(point);
        return sceneSnapDistance;
    }
    void setConstraintSurfaces(const std::vector<arch::ConstraintSurface>& surfaces) override
    {
        shownSurfaces.push_back(surfaces);
    }
    core::Entity* objectTranslateGrip() const override { return translateGrip; }
    const core::Entity* moveGrip() const override { return structureMoveGrip; }
    // The distance line given for the kind, or null.
    core::ObjectCotationEntity* objectCotationEntity(int type) const override
    {
        const auto found = distanceLines.find(type);
        return found == distanceLines.end() ? nullptr : found->second;
    }
    engine3D::Light* mainLight() const override { return sceneMainLight; }
    engine3D::SceneNode* rootNode() const override { return sceneRootNode; }
    engine3D::Light* sunLight() const override { return sceneSunLight; }
    // An orthographic view along screenView: the part of b - a square to it,
    // in pixels of pixelSize metres.
    float screenDistance(const math::Vector3<float>& a, const math::Vector3<float>& b) const override
    {
        math::Vector3<float> d = b - a;
        d -= screenView * d.dot(screenView);
        return d.length() / pixelSize;
    }

    std::vector<core::EEditionModeState> states;
    std::vector<std::string> recentTextures;
    std::vector<core::Entity*> added;
    std::vector<core::Entity*> removed;
    float gripHeight = 0.0f;
    engine3D::Light* sceneMainLight = nullptr;
    std::vector<RoofQuery> roofQueries;
    std::vector<ObjectRoofQuery> objectRoofQueries;
    std::vector<math::ConvexVolume> roofRemove;
    std::vector<math::ConvexVolume> roofKeep;

    math::Vector3<float> eye{0.0f, 0.0f, 10.0f};
    math::Vector3<float> target{0.0f, 0.0f, 0.0f};
    float pixelSize = 0.01f;
    int projections = 0;
    float sceneSnapDistance = 0.25f;
    std::vector<math::Vector3<float>> snapPoints;
    std::vector<std::vector<arch::ConstraintSurface>> shownSurfaces;
    core::Entity* translateGrip = nullptr;
    core::Entity* structureMoveGrip = nullptr;
    std::map<int, core::ObjectCotationEntity*> distanceLines;
    engine3D::SceneNode* sceneRootNode = nullptr;
    // The unit direction the orthographic screen distances look along.
    math::Vector3<float> screenView{0.0f, 0.0f, -1.0f};
    engine3D::Light* sceneSunLight = nullptr;
    // The elements whose constraint surfaces are shown; readers follow it.
    bool hasConstraintSurfaceOf(const arch::Element* element) const override
    {
        const std::vector<const arch::Element*>& elements = constraintElements.get();
        return std::find(elements.begin(), elements.end(), element) != elements.end();
    }
    void emptySlot() {}
    utilities::BasicProperty<std::vector<const arch::Element*>, FakeSceneManager, &FakeSceneManager::emptySlot>
        constraintElements{this};
};
} // namespace core_test
