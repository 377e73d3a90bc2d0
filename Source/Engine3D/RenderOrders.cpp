/*
 * Compares two renderables key by key to give the render lists their sort orders. Small readers
 * fetch each key and give a fixed value where a material, program or texture is missing, so a
 * comparator never has to handle null itself. Each key then goes through a three-way comparison: a
 * nonzero result settles the order at once, and zero passes on to the next key.
 */
#include "Engine3D/RenderOrders.h"

#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/Texture.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine3D
{
namespace
{
// A NaN would make every comparison false and the order inconsistent.
float sortKey(float value)
{
    // Two NaNs become equal infinities and tie. Such an entry lands last where the distance
    // ascends and first where it descends.
    return std::isnan(value) ? std::numeric_limits<float>::infinity() : value;
}

bool isTransparent(const Renderable* r)
{
    const Material* material = r->getMaterial().get();
    return material && material->isTransparent();
}

uintptr_t texturesKey(const Renderable* r)
{
    const Material* material = r->getMaterial().get();
    return material ? material->getTexturesKey() : 0;
}

const ShaderProgram* programOf(const Renderable* r)
{
    const Material* material = r->getMaterial().get();
    return material ? material->getShaderProgram() : nullptr;
}

float shadowCosTheta(const Renderable* r)
{
    const Material* material = r->getMaterial().get();
    // Without a material the cosine counts as 0, so it ties with a material whose cosine is 0.
    return material ? sortKey(material->getShadowCosTheta()) : 0.0f;
}

bool isAlphaTextured(const Renderable* r)
{
    const Material* material = r->getMaterial().get();
    const Texture* diffuse = material ? material->getTexture(0).get() : nullptr;
    return diffuse && diffuse->hasAlpha();
}

// -1 when a comes first, 1 when b does, 0 on a tie.
template <typename T>
int ascending(const T& a, const T& b)
{
    // Uses only operator<. For bools false comes before true, so a yes/no key puts the "no" group
    // first. Swapping the arguments turns the order round.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int byProgram(const Renderable* a, const Renderable* b)
{
    const ShaderProgram* pa = programOf(a);
    const ShaderProgram* pb = programOf(b);
    // With a program missing on either side, only its presence is compared: none against some
    // gives -1, none against none gives 0. getGLName is thus reached only with two real programs.
    if (!pa || !pb)
        return ascending(pa != nullptr, pb != nullptr);
    return ascending(pa->getGLName(), pb->getGLName());
}

} // namespace

// Each key is compared only when the ones before it tie.
bool lessByHeight(const Renderable* a, const Renderable* b)
{
    if (const int c = ascending(sortKey(a->sortDistance), sortKey(b->sortDistance)))
        return c < 0;
    if (const int c = ascending(a->renderOrder, b->renderOrder))
        return c < 0;
    return ascending(texturesKey(a), texturesKey(b)) < 0;
}

bool lessForOverlay(const Renderable* a, const Renderable* b)
{
    if (const int c = ascending(a->renderOrder, b->renderOrder))
        return c < 0;
    // b is passed first to sort descending: with a at 9 and b at 4, ascending(4, 9) is -1 and a is
    // drawn first.
    if (const int c = ascending(sortKey(b->sortDistance), sortKey(a->sortDistance)))
        return c < 0;
    return ascending(texturesKey(a), texturesKey(b)) < 0;
}

bool lessForElements(const Renderable* a, const Renderable* b)
{
    if (const int c = ascending(isTransparent(a), isTransparent(b)))
        return c < 0;
    if (const int c = ascending(sortKey(b->sortDistance), sortKey(a->sortDistance)))
        return c < 0;
    if (const int c = byProgram(a, b))
        return c < 0;
    if (const int c = ascending(a->getPointLightsKey(), b->getPointLightsKey()))
        return c < 0;
    if (const int c = ascending(texturesKey(a), texturesKey(b)))
        return c < 0;
    return ascending(shadowCosTheta(a), shadowCosTheta(b)) < 0;
}

bool lessForShadowCasters(const Renderable* a, const Renderable* b)
{
    if (const int c = ascending(isAlphaTextured(a), isAlphaTextured(b)))
        return c < 0;
    return ascending(texturesKey(a), texturesKey(b)) < 0;
}
} // namespace engine3D
