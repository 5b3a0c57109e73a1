#include "modules/kuis_interaktif/InteraktifSoal.h"

namespace velunta::kuis_interaktif {

// Each row: the question, the right option, then four wrong ones.

// Set 1: the observation-report text itself.
const std::array<kuis::QuestionRow, 10> KUIS_SOAL { {
    { "Bacalah kutipan teks berikut.\n\"Piranti pedaq api adalah seperangkat benda yang disiapkan keluarga Sasak "
      "untuk upacara pedaq api, yaitu upacara bagi bayi yang baru lahir.\"\n\n"
      "Dalam struktur teks laporan hasil observasi, kutipan tersebut berfungsi sebagai ...",
      "Pernyataan umum yang memperkenalkan objek yang diamati.",
      "Deskripsi bagian yang merinci ciri-ciri objek.",
      "Simpulan yang merangkum seluruh isi laporan.",
      "Opini penulis tentang keindahan upacara.",
      "Saran penulis bagi pembaca laporan." },
    { "Siswa menulis beberapa kalimat tentang wadah anyaman dalam upacara pedaq api.\n\n"
      "Kalimat manakah yang bersifat objektif?",
      "Wadah itu dianyam dari helai daun lontar kering dan berbentuk bulat.",
      "Wadah itu merupakan anyaman paling indah yang pernah dibuat.",
      "Menurut saya, wadah itu terlalu sederhana untuk sebuah upacara.",
      "Wadah itu pasti membuat semua tamu merasa kagum.",
      "Sepertinya wadah itu dibuat dengan sangat terburu-buru." },
    { "Perhatikan data hasil pengamatan berikut.\n"
      "\u2022 wadah anyaman lontar berbentuk bulat\n"
      "\u2022 berisi daun sirih, daun legundi, buah pinang, dan kapur sirih\n"
      "\u2022 digunakan dalam upacara bagi bayi yang baru lahir\n"
      "\u2022 disiapkan oleh keluarga sang bayi\n\n"
      "Data manakah yang termasuk ciri fisik objek?",
      "Wadah anyaman lontar berbentuk bulat.",
      "Digunakan dalam upacara bagi bayi yang baru lahir.",
      "Disiapkan oleh keluarga sang bayi.",
      "Upacara dilaksanakan oleh masyarakat Sasak.",
      "Upacara diadakan setelah bayi lahir." },
    { "Dalam laporannya, Dimas menulis kalimat berikut.\n\"Piranti pedaq api sangat indah dan pasti disukai oleh "
      "semua orang yang melihatnya.\"\n\n"
      "Penilaian yang paling tepat terhadap kalimat Dimas adalah ...",
      "Kalimat itu subjektif, jadi perlu diganti dengan fakta yang dapat diamati.",
      "Kalimat itu sudah tepat karena menunjukkan rasa kagum penulis.",
      "Kalimat itu objektif karena semua orang setuju dengannya.",
      "Kalimat itu perlu ditambah kata \"sangat\" agar lebih meyakinkan.",
      "Kalimat itu cocok diletakkan pada bagian pernyataan umum." },
    { "Saat menyusun laporan, kelompok Wulan menemukan dua sumber tertulis yang berbeda tentang makna daun legundi "
      "dalam piranti pedaq api.\n\n"
      "Langkah yang paling tepat untuk memastikan kebenaran informasi itu adalah ...",
      "Menanyakannya kepada tokoh adat atau pelaksana upacara di masyarakat Sasak.",
      "Memilih sumber yang tulisannya paling panjang.",
      "Menuliskan kedua informasi tanpa menjelaskan perbedaannya.",
      "Menghapus daun legundi dari laporan agar tidak membingungkan.",
      "Memilih informasi yang paling disukai anggota kelompok." },
    { "Bacalah paragraf berikut.\n\"Piranti pedaq api berisi daun sirih, daun legundi, buah pinang, dan kapur "
      "sirih. Semua bahan itu diletakkan di dalam wadah anyaman dari daun lontar. Bahan-bahan tersebut "
      "diperoleh dari alam di sekitar tempat tinggal masyarakat.\"\n\n"
      "Informasi utama paragraf tersebut adalah ...",
      "Piranti pedaq api tersusun dari bahan-bahan alam.",
      "Daun lontar hanya tumbuh di Pulau Lombok.",
      "Masyarakat Sasak menanam sirih di halaman rumah.",
      "Buah pinang adalah bahan yang paling mahal.",
      "Kapur sirih dibuat dari batu kapur yang dibakar." },
    { "Kelompok Andi telah mengumpulkan data tentang bentuk, bahan, isi, dan kegunaan piranti pedaq api. Mereka "
      "ingin mengubah data itu menjadi laporan hasil observasi.\n\n"
      "Langkah yang paling tepat adalah ...",
      "Mengelompokkan data sesuai ciri lalu menuliskannya dalam pernyataan umum, deskripsi bagian, dan simpulan.",
      "Menyalin semua catatan apa adanya tanpa menyusunnya.",
      "Menambahkan cerita khayalan agar laporan lebih menarik.",
      "Menulis pendapat pribadi di setiap paragraf.",
      "Menuliskan data dari yang paling disukai sampai yang paling tidak disukai." },
    { "Guru meminta kelompokmu menulis laporan hasil observasi dengan topik \"Bahan alam dalam piranti pedaq "
      "api\".\n\n"
      "Urutan kegiatan yang paling tepat untuk merencanakan laporan tersebut adalah ...",
      "Menentukan objek \u2192 mengamati dan mencatat \u2192 mengelompokkan data \u2192 menyusun kerangka \u2192 "
      "menulis laporan",
      "Menulis laporan \u2192 menentukan objek \u2192 mengamati dan mencatat \u2192 menyusun kerangka \u2192 "
      "mengelompokkan data",
      "Menyusun kerangka \u2192 menulis laporan \u2192 menentukan objek \u2192 mengelompokkan data \u2192 "
      "mengamati dan mencatat",
      "Mengamati dan mencatat \u2192 menulis laporan \u2192 menyusun kerangka \u2192 menentukan objek \u2192 "
      "mengelompokkan data",
      "Mengelompokkan data \u2192 menentukan objek \u2192 menulis laporan \u2192 mengamati dan mencatat \u2192 "
      "menyusun kerangka" },
    { "Laporan kelompok Sari tentang piranti pedaq api akan dipresentasikan kepada kelas lain sebagai presentasi "
      "multimodal.\n\n"
      "Cara yang paling tepat untuk mengubah laporan itu menjadi presentasi multimodal adalah ...",
      "Memadukan teks singkat, foto piranti, dan rekaman wawancara yang sesuai dengan isi laporan.",
      "Membacakan seluruh laporan tanpa bantuan gambar apa pun.",
      "Menampilkan foto-foto tanpa penjelasan tentang isinya.",
      "Menyalin semua paragraf laporan ke dalam satu slide.",
      "Mengganti isi laporan dengan lagu daerah Sasak." },
    { "Laporan hasil observasi tentang piranti pedaq api sudah selesai ditulis, tetapi belum memiliki bagian "
      "penutup.\n\n"
      "Kalimat penutup yang paling tepat untuk laporan itu adalah ...",
      "Dengan demikian, piranti pedaq api merupakan perangkat dari bahan alam yang penting dalam upacara adat "
      "Sasak.",
      "Saya sangat senang karena sudah menyelesaikan tugas ini.",
      "Piranti pedaq api berisi daun sirih dan buah pinang.",
      "Sebaiknya pembaca segera membeli piranti pedaq api.",
      "Upacara pedaq api diadakan setelah bayi lahir." },
} };

// Set 2: attitudes while observing.
const std::array<kuis::QuestionRow, 10> KUIS1_SOAL { {
    { "Saat mengamati upacara adat yang belum pernah kamu lihat, ada tata cara yang terasa asing bagimu. Sikap "
      "yang paling tepat adalah ...",
      "Menghormati tata cara itu dan bertanya dengan sopan jika ada yang belum dipahami.",
      "Menertawakan tata cara itu bersama teman.",
      "Meninggalkan tempat upacara sebelum selesai.",
      "Menyebut tata cara itu aneh dalam laporan.",
      "Meminta pelaksana upacara mengubah tata caranya." },
    { "Dalam kelompokmu, dua anggota mencatat ukuran wadah yang berbeda. Cara terbaik untuk menyelesaikan "
      "perbedaan itu adalah ...",
      "Mengukur ulang bersama-sama lalu mencatat hasil yang disepakati.",
      "Memilih catatan milik ketua kelompok tanpa memeriksanya.",
      "Mengambil rata-rata kedua angka tanpa mengukur lagi.",
      "Menghapus data ukuran dari laporan.",
      "Membiarkan setiap anggota menulis laporannya sendiri." },
    { "Ketika mengamati tanaman sirih di kebun warga, temanmu ingin memetik banyak daun sebagai kenang-kenangan. "
      "Sikapmu yang tepat adalah ...",
      "Mengingatkannya agar tidak merusak tanaman dan meminta izin pemiliknya terlebih dahulu.",
      "Ikut memetik daun sebanyak mungkin.",
      "Diam saja karena itu bukan urusanmu.",
      "Memetik daun yang paling besar saja.",
      "Mencabut tanaman itu agar mudah dibawa pulang." },
    { "Dua narasumber memberikan keterangan yang berbeda tentang kegunaan kapur sirih. Sikap jujur dalam "
      "menuliskan laporan adalah ...",
      "Menuliskan kedua keterangan beserta sumbernya, lalu memeriksanya kembali.",
      "Memilih keterangan yang paling mudah ditulis.",
      "Mengarang keterangan baru yang lebih menarik.",
      "Menyembunyikan keterangan yang tidak disukai.",
      "Menulis bahwa semua narasumber sepakat." },
    { "Guru memberi catatan bahwa laporanmu masih memuat banyak pendapat pribadi. Sikap yang paling baik "
      "adalah ...",
      "Menerima masukan itu dan memperbaiki laporan dengan data yang objektif.",
      "Membela diri karena merasa laporan sudah benar.",
      "Mengabaikan catatan itu.",
      "Menyalin laporan teman agar tidak dikritik lagi.",
      "Berhenti mengerjakan laporan." },
    { "Kamu sangat menyukai upacara yang kamu amati. Agar laporanmu tetap objektif, kamu sebaiknya ...",
      "Menuliskan hal-hal yang benar-benar teramati tanpa menambahkan rasa sukamu.",
      "Menuliskan bahwa upacara itu adalah yang terbaik di Indonesia.",
      "Menambahkan pujian di setiap kalimat.",
      "Hanya menuliskan hal-hal yang kamu sukai.",
      "Meminta pembaca ikut menyukai upacara itu." },
    { "Kelompokmu membagi tugas: kamu bertugas mewawancarai tetua adat, tetapi jadwalnya berubah mendadak. "
      "Sikap bertanggung jawab yang tepat adalah ...",
      "Membuat janji baru dengan tetua adat dan memberi tahu kelompok tentang perubahan itu.",
      "Membatalkan wawancara tanpa memberi tahu siapa pun.",
      "Mengarang hasil wawancara sendiri.",
      "Menyerahkan tugas itu kepada guru.",
      "Menunggu sampai tugas itu dilupakan kelompok." },
    { "Saat kerja kelompok, ada anggota yang pendiam dan jarang memberi pendapat. Cara bekerja sama yang "
      "baik adalah ...",
      "Mengajaknya berbicara dan memberinya tugas yang sesuai dengan kemampuannya.",
      "Membiarkannya karena ia tidak membantu.",
      "Mengeluarkannya dari kelompok.",
      "Mengerjakan semua tugas tanpa melibatkannya.",
      "Melaporkannya kepada guru tanpa berbicara dengannya." },
    { "Kamu ingin memotret peserta upacara untuk melengkapi laporanmu. Sikap yang tepat adalah ...",
      "Meminta izin kepada peserta atau keluarga yang mengadakan upacara sebelum memotret.",
      "Memotret diam-diam agar tidak mengganggu.",
      "Memotret sebanyak mungkin tanpa bertanya.",
      "Mengunggah foto ke media sosial sebelum laporan selesai.",
      "Meminta peserta berpose berulang kali selama upacara." },
    { "Setelah mempelajari cara mengamati dengan cermat, sikap yang menunjukkan kamu menerapkannya dalam "
      "kehidupan sehari-hari adalah ...",
      "Memeriksa kebenaran sebuah kabar sebelum menyebarkannya kepada orang lain.",
      "Langsung mempercayai setiap kabar yang diterima.",
      "Menyebarkan kabar secepat mungkin agar menjadi yang pertama.",
      "Menambahkan cerita sendiri pada kabar yang diterima.",
      "Mengabaikan semua kabar dari orang lain." },
} };

// Set 3: observation and presentation skills.
const std::array<kuis::QuestionRow, 10> KUIS2_SOAL { {
    { "Urutan langkah kegiatan observasi yang tepat adalah ...",
      "Menentukan objek \u2192 menyiapkan alat \u2192 mengamati \u2192 mencatat data \u2192 menyimpulkan",
      "Mencatat data \u2192 menentukan objek \u2192 menyimpulkan \u2192 mengamati \u2192 menyiapkan alat",
      "Menyimpulkan \u2192 mengamati \u2192 menentukan objek \u2192 menyiapkan alat \u2192 mencatat data",
      "Menyiapkan alat \u2192 menyimpulkan \u2192 mencatat data \u2192 menentukan objek \u2192 mengamati",
      "Mengamati \u2192 menyimpulkan \u2192 menyiapkan alat \u2192 mencatat data \u2192 menentukan objek" },
    { "Agar catatan pengamatan tersusun sistematis, cara yang paling tepat adalah ...",
      "Membuat tabel berisi aspek yang diamati, seperti bentuk, bahan, warna, dan kegunaan.",
      "Menulis semua yang dilihat dalam satu paragraf panjang.",
      "Mencatat hanya hal-hal yang menarik perhatian.",
      "Mengandalkan ingatan tanpa menulis apa pun.",
      "Mencatat di kertas yang berbeda-beda tanpa judul." },
    { "Kamu memiliki foto piranti, catatan lapangan, dan rekaman wawancara. Cara terbaik menggunakan ketiganya "
      "adalah ...",
      "Memadukan ketiganya sehingga saling melengkapi dan memperkuat data laporan.",
      "Memilih foto saja karena paling mudah dipahami.",
      "Menggunakan rekaman wawancara saja karena paling lengkap.",
      "Menyimpan catatan lapangan dan tidak menggunakannya.",
      "Menggunakan data yang paling sedikit agar laporan singkat." },
    { "Paragraf deskripsi bagian dalam laporan hasil observasi sebaiknya berisi ...",
      "Rincian ciri bagian-bagian objek yang diamati secara objektif dan runtut.",
      "Perasaan penulis ketika melihat objek.",
      "Cerita perjalanan menuju tempat pengamatan.",
      "Saran pembelian objek bagi pembaca.",
      "Daftar nama anggota kelompok." },
    { "Saat mempresentasikan laporan dengan multimedia, hal yang paling perlu diperhatikan adalah ...",
      "Slide berisi poin singkat, gambar yang jelas, dan sesuai dengan penjelasan lisan.",
      "Slide dipenuhi tulisan panjang agar tidak ada yang terlewat.",
      "Gambar dipilih yang paling lucu walaupun tidak sesuai isi.",
      "Presentasi dibacakan dari slide tanpa menatap pendengar.",
      "Musik diputar keras sepanjang presentasi." },
    { "Kamu diminta mengamati objek baru, yaitu alat musik tradisional di sekolah. Cara menerapkan keterampilan "
      "observasi yang tepat adalah ...",
      "Mengamati bentuk, bahan, bunyi, dan cara memainkannya, lalu mencatatnya secara rinci.",
      "Menyalin laporan tentang piranti pedaq api dan mengganti namanya.",
      "Menulis laporan berdasarkan ingatan tanpa melihat alatnya.",
      "Hanya memotret alat musik itu tanpa mencatat.",
      "Bertanya kepada teman lalu menulis jawabannya saja." },
    { "Objek yang kamu amati selama seminggu mengalami perubahan warna. Cara mencatat perubahan itu yang tepat "
      "adalah ...",
      "Mencatat warna objek setiap hari beserta tanggal dan waktunya.",
      "Mencatat warna pada hari terakhir saja.",
      "Menebak warna pada hari-hari yang tidak diamati.",
      "Menulis bahwa warnanya tidak pernah berubah.",
      "Mencatat perubahan hanya jika terlihat menarik." },
    { "Saat presentasi dimulai, proyektor di kelas tiba-tiba tidak menyala. Tindakan yang paling tepat "
      "adalah ...",
      "Tetap presentasi dengan bahan cetak atau papan tulis sambil menjelaskan isi laporan.",
      "Membatalkan presentasi dan pulang.",
      "Menunggu proyektor diperbaiki tanpa berbuat apa-apa.",
      "Menyalahkan anggota kelompok di depan kelas.",
      "Meminta kelompok lain presentasi lebih dulu tanpa izin guru." },
    { "Kalimat \"Piranti itu sangat cantik dan luar biasa\" perlu direvisi agar objektif. Revisi yang tepat "
      "adalah ...",
      "Piranti itu berupa wadah anyaman lontar berwarna cokelat muda dengan garis tengah sekitar 25 cm.",
      "Piranti itu sangat sangat cantik dan luar biasa.",
      "Menurut saya piranti itu cantik dan luar biasa.",
      "Piranti itu cantik sekali sehingga semua orang kagum.",
      "Piranti itu mungkin yang tercantik di dunia." },
    { "Guru memberi tugas observasi mandiri di rumah. Sikap bekerja mandiri yang tepat adalah ...",
      "Merencanakan langkah sendiri, mengamati, dan menulis laporan tanpa menyalin milik orang lain.",
      "Meminta kakak mengerjakan seluruh tugas.",
      "Menyalin laporan dari internet tanpa mengubahnya.",
      "Menunggu teman selesai lalu menyalin laporannya.",
      "Mengumpulkan tugas tanpa melakukan pengamatan." },
} };

} // namespace velunta::kuis_interaktif
