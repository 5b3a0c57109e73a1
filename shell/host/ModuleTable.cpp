/*
 * Keeps one constant table that ties each module key to the place and button that open it and the
 * page it returns to, and answers lookups over it. Row lookups return pointers into that static
 * array, so they stay valid for the whole run and nobody has to free them; menu click handlers
 * capture them. A row holds no path: the module loader derives that from the key.
 */
#include "shell/host/ModuleTable.h"

#include <algorithm>
#include <iterator>

#include "common/ReturnPages.h"
#include "platform/module/ModuleLoader.h"

namespace velunta {

namespace {

using enum ModuleOpener;

constexpr ModuleRow MODULES[] = {
    { "intro", FirstScreen, nullptr, nullptr, PAGE_MAIN_MENU, false },
    { "profil", MainMenu, "btnProfil", nullptr, PAGE_MAIN_MENU, true },
    { "motivasi", PendahuluanMenu, "pendahuluanBtnMotivasi", nullptr, PAGE_PENDAHULUAN, true },
    { "tujuan_pembelajaran", PendahuluanMenu, "pendahuluanBtnTujuan", nullptr, PAGE_PENDAHULUAN, true },
    { "kuis_diagnostik", PendahuluanMenu, "pendahuluanBtnKuis", nullptr, PAGE_PENDAHULUAN, true },
    { "pengertian", LessonChooser, "btnPengertian", "PENGERTIAN TEKS LHO", PAGE_MATERI_MENU, true },
    { "struktur", LessonChooser, "btnStruktur", "STRUKTUR TEKS LHO", PAGE_MATERI_MENU, true },
    { "kaidah", LessonChooser, "btnKaidah", "KAIDAH KEBAHASAAN TEKS LHO", PAGE_MATERI_MENU, true },
    { "contoh_teks_lho", MateriMenu, "materiBtnContoh", nullptr, PAGE_MATERI_MENU, true },
    { "kuis_interaktif", MateriMenu, "materiBtnKuis", nullptr, PAGE_MATERI_MENU, true },
    { "LKPD", MateriMenu, "materiBtnLKPD", nullptr, PAGE_MATERI_MENU, true },
    { "tindak_lanjut", PenutupMenu, "penutupBtnTindakLanjut", nullptr, PAGE_PENUTUP_MENU, true },
    { "simpulan_refleksi", PenutupMenu, "penutupBtnKesimpulan", nullptr, PAGE_PENUTUP_MENU, true },
    { "penguatan_pesan", PenutupMenu, "penutupBtnPenguatan", nullptr, PAGE_PENUTUP_MENU, true },
    { "pantun_penutup", PenutupMenu, "penutupBtnPantun", nullptr, PAGE_PENUTUP_MENU, true },
    { "refleksi_interaktif", None, nullptr, nullptr, PAGE_MAIN_MENU, true },
};

} // namespace

std::span<const ModuleRow> moduleTable() { return MODULES; }

// A linear search that compares text, so keys are case-sensitive: "LKPD" is found, "lkpd" gives
// null. Were a key listed twice, the first row would win.
const ModuleRow* moduleRow(std::string_view key) {
    auto it = std::find_if(std::begin(MODULES), std::end(MODULES),
                           [&](const ModuleRow& r) { return r.key == key; });
    return it == std::end(MODULES) ? nullptr : &*it;
}

// Rows without a button are returned too: FirstScreen yields the "intro" row, whose button is
// null, so a caller that uses the name must know its opener's rows have one.
std::vector<const ModuleRow*> modulesOpenedFrom(ModuleOpener opener) {
    std::vector<const ModuleRow*> rows;
    for (const ModuleRow& r : MODULES)
        if (r.openedFrom == opener)
            rows.push_back(&r);
    return rows;
}

std::string modulePath(std::string_view key) { return ModuleLoader::relativePath(std::string(key)); }

} // namespace velunta
