// The one table the shell knows modules by.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "shell/host/ModuleTable.h"

namespace velunta::testing {
namespace {

// The size check, the lookup in the map and the pointer comparison work together: equal sizes and
// known keys would still let one key stand twice while another is absent, but moduleRow gives one
// pointer per key, so two rows with the same key cannot both equal it.
TEST(ModuleTable, SixteenKeysWithTheirOpenersReturnPagesAndOnlyTheIntroWithoutTheBackButton) {
    // The return page of every key, and the one that no menu opens.
    const std::map<std::string, std::string> pages = {
        { "intro", "MAIN_MENU" },
        { "profil", "MAIN_MENU" },
        { "motivasi", "PENDAHULUAN_MENU" },
        { "tujuan_pembelajaran", "PENDAHULUAN_MENU" },
        { "kuis_diagnostik", "PENDAHULUAN_MENU" },
        { "pengertian", "MATERI_MENU" },
        { "struktur", "MATERI_MENU" },
        { "kaidah", "MATERI_MENU" },
        { "contoh_teks_lho", "MATERI_MENU" },
        { "kuis_interaktif", "MATERI_MENU" },
        { "LKPD", "MATERI_MENU" },
        { "tindak_lanjut", "PENUTUP_MENU" },
        { "simpulan_refleksi", "PENUTUP_MENU" },
        { "penguatan_pesan", "PENUTUP_MENU" },
        { "pantun_penutup", "PENUTUP_MENU" },
        { "refleksi_interaktif", "MAIN_MENU" },
    };
    ASSERT_EQ(moduleTable().size(), pages.size());
    std::set<std::string> buttons;
    for (const ModuleRow& row : moduleTable()) {
        SCOPED_TRACE(row.key);
        // This one has to stop the test, because pages.at on the next line throws for a key the
        // map does not hold.
        ASSERT_TRUE(pages.count(row.key));
        EXPECT_EQ(row.returnPage, pages.at(row.key));
        EXPECT_EQ(row.backButton, std::string(row.key) != "intro");
        EXPECT_EQ(moduleRow(row.key), &row);
        // FirstScreen and None are the two openers without a menu button, so rows with either must
        // have a null button.
        const bool opensFromAMenu =
            row.openedFrom != ModuleOpener::FirstScreen && row.openedFrom != ModuleOpener::None;
        EXPECT_EQ(row.button != nullptr, opensFromAMenu);
        EXPECT_EQ(row.label != nullptr, row.openedFrom == ModuleOpener::LessonChooser);
        // Rows without a button are left out of the set. The insert reports false when an earlier
        // row already used the same button name.
        if (row.button) {
            EXPECT_TRUE(buttons.insert(row.button).second) << "one button opens one module";
        }
    }
    EXPECT_EQ(moduleRow("refleksi_interaktif")->openedFrom, ModuleOpener::None);
    EXPECT_EQ(moduleRow("nothing"), nullptr);
    EXPECT_EQ(modulePath("kuis_diagnostik"), "modules/kuis_diagnostik.so");

    // The chooser's buttons in the order they stand.
    std::vector<std::string> chooser;
    // Comparing vectors fixes the order as well as the labels, so moving rows in the table can
    // break this check.
    for (const ModuleRow* row : modulesOpenedFrom(ModuleOpener::LessonChooser))
        chooser.push_back(row->label);
    EXPECT_EQ(chooser, (std::vector<std::string> { "PENGERTIAN TEKS LHO", "STRUKTUR TEKS LHO",
                                                   "KAIDAH KEBAHASAAN TEKS LHO" }));
}

} // namespace
} // namespace velunta::testing
