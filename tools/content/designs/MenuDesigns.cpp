// The shell's menus: the main menu, Pendahuluan, Materi Inti and Penutup.
#include "Design.h"

namespace velunta::designs {

namespace {

using enum Art;

// The bare names in the second field, such as Scene or Button, are enumerators of Art, made
// visible by the using enum above. The third field picks a variant within that kind, so the three
// Icon rows differ only in path and variant. For Student it holds two words separated by a space,
// as in "girl baca". The first three buttons lead in name to the three tables below.
const PictureDesign MAIN_MENU[] = {
    {"image/menu/bg_menu_clean.png", Scene, "garden", "", ""},
    {"image/menu/logo_velunta.png", Logo, "", "VELUNTA", "Belajar Teks LHO"},
    {"image/menu/title_menu_utama.png", Title, "", "Menu Utama", ""},
    {"image/menu/icon_suara.png", Icon, "speaker", "", ""},
    {"image/menu/icon_bantuan.png", Icon, "help", "", ""},
    {"image/menu/icon_keluar.png", Icon, "exit", "", ""},
    {"image/menu/btn_pendahuluan.png", Button, "play", "Pendahuluan", ""},
    {"image/menu/btn_materi_inti.png", Button, "book", "Materi Inti", ""},
    {"image/menu/btn_penutup.png", Button, "star", "Penutup", ""},
    {"image/menu/btn_profil.png", Button, "user", "Profil", ""},
    {"image/menu/btn_rujukan.png", Button, "list", "Rujukan", ""},
    {"image/menu/karakter_siswa.png", Student, "girl baca", "", ""},
    {"image/menu/papan_pesan.png", Board, "", "Ayo!", "Amati, catat, lalu laporkan."},
    {"image/menu/speech_bubble.png", Bubble, "", "Halo! Yuk, belajar teks LHO bersama.", ""},
    {"image/menu/dekorasi_buku.png", Books, "", "", ""},
    {"image/menu/dekorasi_daun.png", Leaves, "left", "", ""},
    {"image/menu/dekorasi_rumput.png", Grass, "", "", ""},
    {"image/menu/dekorasi_tanaman.png", Plant, "", "", ""},
};

// The back button has its own file in this folder, and PENUTUP has another of the same name, so
// only the full path tells the two apart.
const PictureDesign PENDAHULUAN[] = {
    {"image/menu_pendahuluan/bg_pendahuluan.png", Scene, "meadow", "", ""},
    {"image/menu_pendahuluan/title_pendahuluan.png", Title, "", "Pendahuluan", ""},
    {"image/menu_pendahuluan/subtitle_pendahuluan.png", Subtitle, "", "Siapkan dirimu sebelum belajar", ""},
    {"image/menu_pendahuluan/btn_motivasi.png", Button, "heart", "Motivasi", ""},
    {"image/menu_pendahuluan/btn_tujuan_pembelajaran.png", Button, "star", "Tujuan Pembelajaran", ""},
    {"image/menu_pendahuluan/btn_kuis_diagnostik.png", Button, "question", "Kuis Diagnostik", ""},
    {"image/menu_pendahuluan/btn_kembali.png", BackButton, "", "Kembali", ""},
};

// The kind comes from the Art value and not from the file name: the four menu_ files are Buttons
// just like the btn_ files of the other menus. The two Leaves rows share one kind and differ by
// the side given as variant.
const PictureDesign MATERI_INTI[] = {
    {"image/menu_materi/bg_materi_clean.png", Scene, "garden", "", ""},
    {"image/menu_materi/title_materi_inti.png", Title, "", "Materi Inti", ""},
    {"image/menu_materi/subtitle_pilih_bagian.png", Subtitle, "", "Pilih bagian yang ingin kamu pelajari",
     ""},
    {"image/menu_materi/menu_materi_pembelajaran.png", Button, "book", "Materi Pembelajaran", ""},
    {"image/menu_materi/menu_contoh_teks_lho.png", Button, "play", "Contoh Teks LHO", ""},
    {"image/menu_materi/menu_kuis_interaktif.png", Button, "question", "Kuis Interaktif", ""},
    {"image/menu_materi/menu_lkpd_digital.png", Button, "pencil", "LKPD Digital", ""},
    {"image/menu_materi/dekor_daun_kiri_atas.png", Leaves, "left", "", ""},
    {"image/menu_materi/dekor_daun_kanan_atas.png", Leaves, "right", "", ""},
    {"image/menu_materi/dekor_awan_atas.png", Cloud, "", "", ""},
    {"image/menu_materi/dekor_buku_tanaman_kiri.png", Books, "plant", "", ""},
    {"image/menu_materi/dekor_tanaman_kanan.png", Plant, "", "", ""},
    {"image/menu_materi/dekor_rumput_bawah.png", Grass, "", "", ""},
};

// The sunset variant sets this menu's background apart from the garden and meadow ones above.
const PictureDesign PENUTUP[] = {
    {"image/menu_penutup/bg_penutup_clean.png", Scene, "sunset", "", ""},
    {"image/menu_penutup/title_penutup.png", Title, "", "Penutup", ""},
    {"image/menu_penutup/btn_tindak_lanjut.png", Button, "arrow", "Tindak Lanjut", ""},
    {"image/menu_penutup/btn_kesimpulan_refleksi.png", Button, "check", "Kesimpulan dan Refleksi", ""},
    {"image/menu_penutup/btn_penguatan_pesan.png", Button, "heart", "Penguatan Pesan", ""},
    {"image/menu_penutup/btn_pantun_penutup.png", Button, "star", "Pantun Penutup", ""},
    {"image/menu_penutup/btn_kembali.png", BackButton, "", "Kembali", ""},
};

// Keep this after the four tables, which it reads while static data is being initialised. A menu
// left out of the list would be missing from menus().
const std::vector<PictureDesign> ALL = joinTables({MAIN_MENU, PENDAHULUAN, MATERI_INTI, PENUTUP});

} // namespace

// Returns a view of the rows in ALL, which stay in place for the life of the program; the caller
// must not use it before ALL has been initialised.
std::span<const PictureDesign> menus() {
    return ALL;
}

} // namespace velunta::designs
