// Loading a catalogue of 500 categories, 10,000 objects, 3,000 materials and
// 1,000 tags from a mounted package, and the share of the category counts
// (each category counts the items of itself and its visible sub-categories);
// then a keystroke's search over the objects and material lookups that miss
// the catalogue and look into a folder of 200 imported pictures.

#include "Core/DatabaseManager/CatalogueUserLists.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/NewStatusStore.h"
#include "Platform/CSV.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"
#include "TemporaryPackage.h"
#include "Utilities/Log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Synthetic CSV tables are generated in memory, packed into a temporary package and mounted once
// by fixture(), which every benchmark here reads from. InitCatalogue and LoadStep build a new
// DatabaseManager over an empty MemoryStore in each iteration, so no new-item marks carry over
// from one load to the next. SearchObjects and MaterialMisses instead each keep one
// LoadedCatalogue, filled before their timed loop starts. While a catalogue loads, keepInitTime is
// installed as the log sink, and it hands init's own logged duration to InitCatalogue through
// gLoggedMs.
class MemoryStore : public core::NewStatusStore
{
public:
    NewStatusMap getObjectsNewStatus() const override { return objects; }
    NewStatusMap getCategoriesNewStatus() const override { return categories; }
    const bool* getObjectNewStatus(const std::string&) const override { return nullptr; }
    const bool* getCategoryNewStatus(const std::string&) const override { return nullptr; }
    void setObjectsNewStatus(const NewStatusMap& map) override { objects = map; }
    void setCategoriesNewStatus(const NewStatusMap& map) override { categories = map; }
    bool hasObjectsNewStatus() const override { return !objects.empty(); }
    void setFirstLaunch(bool) override {}
    NewStatusMap objects;
    NewStatusMap categories;
};

// Starts with a separator because it is appended straight after a table's last fixed column. It
// names 16 languages, the number of fields names() writes, so the two must change together.
const char* const kLanguageColumns =
    ";en;fr;de;it;ja;pt;ru;es;ko;nl;zh-Hans;sv;nb;fi;tr;zh-Hant";

// Gives one field per language, each with its separator in front: "Leaf" becomes ";Leaf 0;Leaf 1"
// and so on up to ";Leaf 15".
std::string names(const std::string& base)
{
    std::string text;
    for (int l = 0; l < 16; ++l)
        text += ";" + base + " " + std::to_string(l);
    return text;
}

// 20 roots, each with 24 leaves; objects and materials spread over the leaves.
std::vector<packagebuilder::PackageRecord> catalogueFiles()
{
    std::string categories = std::string("id;parentId;alderOrder;birchOrder;elmOrder") + kLanguageColumns + "\n";
    std::vector<std::string> leaves;
    for (int r = 0; r < 20; ++r)
    {
        const std::string root = "root" + std::to_string(r);
        // The empty second field is parentId, which is what makes this row a root. The leaf rows
        // below put their root's id there.
        categories += root + ";;" + std::to_string(r) + ";0;0" + names("Root") + "\n";
        for (int l = 0; l < 24; ++l)
        {
            leaves.push_back(root + "_leaf" + std::to_string(l));
            categories += leaves.back() + ";" + root + ";" + std::to_string(l) + ";0;0" + names("Leaf") + "\n";
        }
    }
    std::string materials = "bddOrder;id;categoryId;alderOrder;birchCategoryId;birchOrder;tag_id;hasVRMapping;VRMapping\n";
    // The modulo deals the rows out over the 480 leaves in turn. Each row must fill the header's
    // nine columns in order, and the closing separator leaves the last one, VRMapping, empty.
    for (int m = 0; m < 3000; ++m)
        materials += std::to_string(m) + ";material_" + std::to_string(m) + ";" + leaves[m % leaves.size()] + ";" +
                     std::to_string(m) + ";;0;wood floor;0;\n";
    std::string objects = "bddOrder;id;constraintType;alderCategoryId;dogwoodCategoryId;birchCategoryId;"
                          "nookwellCategoryId;cedarCategoryId;elmCategoryId;furnishingId;alderOrder;"
                          "dogwoodOrder;birchOrder;nookwellOrder;cedarOrder;elmOrder;furnishingOrder;tag_id;"
                          "icon;forceNew;hasVRMapping;VRMapping" +
                          std::string(kLanguageColumns) + "\n";
    // Each object names two leaves, one in alderCategoryId and one in furnishingId, with the five
    // category columns between them left empty by the run of separators. Object 100 gets
    // leaves[100], root4_leaf4, and leaves[700 % 480 = 220], root9_leaf4. A column added to the
    // header needs a field at the same place here.
    for (int o = 0; o < 10000; ++o)
        objects += std::to_string(o) + ";object_" + std::to_string(o) + ";0;" + leaves[o % leaves.size()] +
                   ";;;;;;" + leaves[(o * 7) % leaves.size()] + ";" + std::to_string(o) +
                   ";0;0;0;0;0;1;sofa seat;;0;0;" + names("Objet numéro " + std::to_string(o)) + "\n";
    std::string tags = std::string("number;key") + kLanguageColumns + "\n";
    // 7919 shares no factor with 1000, so the remainders run through 0 to 999 once each but out of
    // order: tag 1 is named 919 and tag 2 is named 838. The names are therefore distinct and do
    // not arrive sorted.
    for (int t = 0; t < 1000; ++t)
        tags += std::to_string(t) + ";tag" + std::to_string(t) + names("Étiquette " + std::to_string(t * 7919 % 1000)) + "\n";
    std::vector<packagebuilder::PackageRecord> files(4);
    // Paired by index with fileNames below, so both arrays and the size of files have to keep the
    // same order and count.
    const std::string contents[] = {categories, materials, objects, tags};
    const char* const fileNames[] = {"categories.csv", "materials.csv", "objects.csv", "tags.csv"};
    for (int f = 0; f < 4; ++f)
    {
        files[f].mName = std::string("Database/") + fileNames[f];
        files[f].mContents = contents[f];
    }
    return files;
}

// The members depend on their order of declaration: the package must exist before it is mounted,
// and the mount's root is needed by both the locator and the folder path.
struct Fixture
{
    TemporaryPackage file{catalogueFiles()};
    platform::PackageManager manager;
    std::string root = manager.mount(file.path(), false);
    platform::ResourceLocator locator{root, "/tmp", "/nonexistent"};
    std::string folder = root + "/Database";
};

// Built on the first call and kept until exit. The library may call a benchmark function several
// times while it settles the iteration count, and this keeps the package from being written and
// mounted again each time.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The figure init logs, kept by a log sink that drops everything else.
double gLoggedMs = 0.0;
void keepInitTime(int32_t, const char*, int32_t, const std::string& text)
{
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The prefix is 14 characters long, hence the offset: "Init database 12.5 ms" would give
    // 12.5.
    if (text.rfind("Init database ", 0) == 0)
        gLoggedMs = std::atof(text.c_str() + 14);
}

void InitCatalogue(benchmark::State& state)
{
    Fixture& f = fixture();
    utilities::setLogSink(&keepInitTime);
    double loggedMs = 0.0;
    for (auto _ : state)
    {
        // The store is declared before the catalogue that refers to it, so it outlives it.
        // Building and destroying both falls within the measured time, unlike the figure that init
        // logs.
        MemoryStore store;
        core::DatabaseManager catalogue(store);
        catalogue.init(f.folder, "fr");
        loggedMs += gLoggedMs;
        benchmark::DoNotOptimize(catalogue.objects().data());
    }
    utilities::setLogSink(nullptr);
    // kAvgIterations divides the sum by the iteration count, so the counter reads as milliseconds
    // per init.
    state.counters["logged_ms"] = benchmark::Counter(loggedMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(InitCatalogue)->Unit(benchmark::kMillisecond);

// The parts of init, each alone once the parts before it are in: the
// tables read in init's order, then the new-item marks.
enum ELoadStep
{
    // The values must stay consecutive from zero in loading order, because LoadStep counts up
    // through them to run what comes before a step.
    eLoadStepMaterials,
    eLoadStepObjects,
    eLoadStepCategories,
    eLoadStepTags,
    eLoadStepNewStatus,
};

void runStep(core::DatabaseManager& catalogue, int step, const std::string& folder)
{
    switch (step)
    {
    case eLoadStepMaterials: catalogue.loadMaterials(folder); break;
    case eLoadStepObjects: catalogue.loadObjects(folder); break;
    case eLoadStepCategories: catalogue.loadCategories(folder); break;
    case eLoadStepTags: catalogue.loadTags(folder); break;
    default: catalogue.updateNewStatus(); break;
    }
}

// Measures a single step: the earlier ones run on a new catalogue while the clock is stopped. For
// eLoadStepCategories (2), materials and objects are loaded untimed, then only loadCategories is
// timed.
void LoadStep(benchmark::State& state, int step)
{
    Fixture& f = fixture();
    utilities::setLogSink(&keepInitTime);
    for (auto _ : state)
    {
        state.PauseTiming();
        MemoryStore store;
        // Held by pointer so that it can be destroyed at a chosen point, while timing is paused.
        // Otherwise freeing the tables would count towards the step.
        auto catalogue = std::make_unique<core::DatabaseManager>(store);
        for (int before = 0; before < step; ++before)
            runStep(*catalogue, before, f.folder);
        state.ResumeTiming();
        runStep(*catalogue, step, f.folder);
        state.PauseTiming();
        catalogue.reset();
        state.ResumeTiming();
    }
    utilities::setLogSink(nullptr);
}
// The second argument only labels the result; the third is passed to LoadStep as its step.
BENCHMARK_CAPTURE(LoadStep, LoadMaterials, eLoadStepMaterials)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadStep, LoadObjects, eLoadStepObjects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadStep, LoadCategories, eLoadStepCategories)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadStep, LoadTags, eLoadStepTags)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadStep, UpdateNewStatus, eLoadStepNewStatus)->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
class ImportedFolder : public core::CatalogueUserLists
{
public:
    ImportedFolder()
    {
        // mkdtemp writes the generated name over the X characters, so this has to be a modifiable
        // array and not a pointer to a literal.
        char name[] = "/tmp/hd-imported-bench-XXXXXX";
        if (mkdtemp(name))
            folder = name;
        for (int p = 0; p < 200; ++p)
            std::ofstream(folder + "/picture_" + std::to_string(p) + ".png") << "png";
        std::error_code ignored;
        // Has to come after the pictures are written, since creating a file in a folder renews the
        // folder's modification time.
        std::filesystem::last_write_time(folder, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1),
                                         ignored);
    }
    ~ImportedFolder() override
    {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::vector<std::string> recentObjects() const override { return {}; }
    std::vector<std::string> recentJoineries() const override { return {}; }
    std::vector<core::ObjectInformation*> favoriteObjects() const override { return {}; }
    std::string importedTexturesFolder() const override { return folder; }
    std::string folder;
};

// The catalogue is given references to store and lists, so it is declared after them and destroyed
// before them. The constructor calls fixture(), which completes the shared package first and so
// keeps it alive longer than a static LoadedCatalogue.
struct LoadedCatalogue
{
    MemoryStore store;
    ImportedFolder lists;
    core::DatabaseManager catalogue{store, &lists};
    LoadedCatalogue()
    {
        utilities::setLogSink(&keepInitTime);
        catalogue.init(fixture().folder, "fr");
        utilities::setLogSink(nullptr);
    }
};

// One search from a root over the 10,000 objects, as one keystroke makes it.
void SearchObjects(benchmark::State& state)
{
    static LoadedCatalogue loaded;
    size_t found = 0;
    for (auto _ : state)
        found = loaded.catalogue.getObjectsBySearch("numero", "root3").size();
    // Shows the number of hits beside the time, so a search that suddenly finds nothing is not
    // mistaken for a faster one.
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(SearchObjects)->Unit(benchmark::kMillisecond);

// 10,000 lookups of ids that are neither catalogue materials nor imported
// pictures. The imported folder last changed an hour ago, as a user's folder
// usually has: its listing is taken once and kept.
void MaterialMisses(benchmark::State& state)
{
    static LoadedCatalogue loaded;
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            benchmark::DoNotOptimize(loaded.catalogue.getMaterialById("missing_" + std::to_string(i)).id.size());
}
// One iteration already makes 10,000 lookups, so a reported 1 ms means 100 ns per lookup,
// including building the id string.
BENCHMARK(MaterialMisses)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
