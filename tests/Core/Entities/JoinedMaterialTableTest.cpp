#include "Core/Entities/JoinedMaterialTable.h"
#include "Core/Entities/ObjectEntity.h"
#include "LogCapture.h"
#include "MountedPackage.h"
#include "Platform/ResourceLocator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace joinedmaterialstest
{
using core::JoinedMaterialTable;
using Names = std::vector<std::string>;

// The program's table as the source tree holds it.
std::string programTableText()
{
    std::ifstream in(std::string(HD_RESOURCE_TREE) + "/joinedMaterials.csv", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's table packed and mounted as the program's resources, with a
// resource locator over them.
struct ProgramResources
{
    packagetest::MountedPackage package{{packagetest::fileRecord("joinedMaterials.csv", programTableText())}};
    platform::ResourceLocator locator{"/resources.obb", "/home/tester", "/nonexistent"};
};

Names joinedNames(const JoinedMaterialTable::JoinedMaterials& list)
{
    Names names;
    for (const JoinedMaterialTable::JoinedMaterial& joined : list)
        names.push_back(joined.name);
    return names;
}

TEST(JoinedMaterials, ProgramTableKeepsTheModelsOrderAndBytes)
{
    ProgramResources resources;
    const JoinedMaterialTable table;

    const JoinedMaterialTable::JoinedMaterials& guichet = table.find("Guichet_FDJ");
    EXPECT_EQ(joinedNames(guichet), (Names{"guichet_fdj_joinedmaterial_#5", "guichet_fdj_joinedmaterial_#10",
                                           "guichet_fdj_joinedmaterial_#8"}));
    ASSERT_EQ(guichet.size(), 3u);
    EXPECT_EQ(guichet[0].components,
              (Names{"guichet_fdj_facade", "guichet_fdj_facade5", "guichet_fdj_facade7", "guichet_fdj_facade9"}));
    EXPECT_EQ(guichet[2].components, (Names{"guichet_fdj_grisfonce", "guichet_fdj_gris_fonce2"}));
    EXPECT_EQ(table.find("pack_003_chambre_003_lit").at(0).components.size(), 7u);

    // The one non-ASCII joined name, and the list of the empty name alone.
    EXPECT_EQ(joinedNames(table.find("bureau_010")), Names{"stratifi\xc3\xa9_grisclair"});
    EXPECT_EQ(table.find("etagere_murale_007_bis").at(0).components, Names{""});

    // The armchair's shared component stands in both of its joined materials.
    const std::string shared = "_italian_style_armchair__italian_style_armchair_bis___default";
    const JoinedMaterialTable::JoinedMaterials& armchair = table.find("italian_style_armchair_bis");
    ASSERT_EQ(armchair.size(), 2u);
    EXPECT_EQ(armchair[0].components, Names{shared});
    EXPECT_EQ(armchair[1].components, Names{shared});

    // Only the listed rows: seven models, thirteen joined materials.
    EXPECT_EQ(table.size(), 7u);
    size_t joinedCount = 0;
    for (const char* id : {"Guichet_FDJ", "baie_vitree_002", "bureau_010", "etagere_murale_007_bis",
                           "italian_style_armchair_bis", "pack_003_chambre_003_lit", "tableau_noir_001"})
        joinedCount += table.find(id).size();
    EXPECT_EQ(joinedCount, 13u);
}

TEST(JoinedMaterials, AbsentIdsFindNothingAndAreNotAdded)
{
    ProgramResources resources;
    const JoinedMaterialTable table;
    const size_t size = table.size();
    for (const char* id : {"guichet_fdj", "GUICHET_FDJ", "Guichet_FDJ ", "", "chaise_011"})
        EXPECT_TRUE(table.find(id).empty()) << '"' << id << '"';
    EXPECT_EQ(table.size(), size);
}

TEST(JoinedMaterials, PartsResolveThroughTheirModelsJoinedMaterials)
{
    ProgramResources resources;
    const JoinedMaterialTable table;
    const std::string shared = "_italian_style_armchair__italian_style_armchair_bis___default";
    const std::string plainArmchair = "italian_style_07____default";
    const std::string groupedArmchair = "italian_style_07_group_group11_group12_group13_polysurface2_"
                                        "polysurface3_polysurface4_polysurface1__italian_style_armchair_bis___default";
    const core::ObjectEntity::MaterialNames guichet = {{"guichet_fdj_joinedmaterial_#5", "a"},
                                                       {"guichet_fdj_joinedmaterial_#10", "b"},
                                                       {"guichet_fdj_joinedmaterial_#8", "c"}};
    struct Case
    {
        std::string model;
        core::ObjectEntity::MaterialNames names;
        std::string part;
        std::string key;
    };
    const Case cases[] = {
        {"Guichet_FDJ", guichet, "guichet_fdj_facade7", "guichet_fdj_joinedmaterial_#5"},
        {"Guichet_FDJ", guichet, "guichet_fdj_facade2", "guichet_fdj_joinedmaterial_#10"},
        {"Guichet_FDJ", guichet, "guichet_fdj_gris_fonce2", "guichet_fdj_joinedmaterial_#8"},
        // The model id compares byte for byte.
        {"guichet_fdj", guichet, "guichet_fdj_facade7", ""},
        // A key of the part's own name comes first.
        {"Guichet_FDJ", {{"guichet_fdj_joinedmaterial_#5", "a"}, {"guichet_fdj_facade7", "d"}},
         "guichet_fdj_facade7", "guichet_fdj_facade7"},
        // Both joined materials list the part: the later one that resolves wins.
        {"italian_style_armchair_bis", {{plainArmchair, "a"}, {groupedArmchair, "b"}}, shared, groupedArmchair},
        {"italian_style_armchair_bis", {{plainArmchair, "a"}}, shared, plainArmchair},
        // The joined name is looked up by name matching too.
        {"italian_style_armchair_bis", {{"Italian_Style_07____Default", "a"}}, shared, "Italian_Style_07____Default"},
        {"bureau_010", {{"stratifi\xc3\xa9_grisclair", "a"}}, "stratifie_grisclair", "stratifi\xc3\xa9_grisclair"},
        {"etagere_murale_007_bis", {{"etagere_murale_007_bis_phong16sg", "a"}}, "", "etagere_murale_007_bis_phong16sg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::ObjectEntity::findJoinedMaterial(c.model, c.names, c.part, table), c.key)
            << c.model << " / " << c.part;
    EXPECT_EQ(table.size(), 7u);
}

TEST(JoinedMaterials, UnreadableTableIsEmptyWithOneError)
{
    packagetest::MountedPackage package(
        {packagetest::fileRecord("short.csv", "lonely_model;joined_only\nmodel_a;joined_a;part_a\n")});

    testing_support::LogCapture log;
    const JoinedMaterialTable absent("/resources.obb/absent.csv");
    EXPECT_TRUE(absent.find("Guichet_FDJ").empty());
    EXPECT_EQ(absent.size(), 0u);
    // Read once: a second look-up does not try again.
    EXPECT_TRUE(absent.find("model_a").empty());
    EXPECT_EQ(log.count(eLogLevelError, "absent.csv"), 1);
    EXPECT_EQ(log.problems(), 1);

    // A row too short to name a component is left out, with a WARNING.
    const JoinedMaterialTable shortRows("/resources.obb/short.csv");
    EXPECT_EQ(shortRows.size(), 1u);
    EXPECT_EQ(shortRows.find("model_a").at(0).components, Names{"part_a"});
    EXPECT_EQ(log.count(eLogLevelWarning, "lonely_model"), 1);
}
} // namespace joinedmaterialstest
