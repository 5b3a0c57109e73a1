#include "modules/kuis_diagnostik/DiagnostikSoal.h"

namespace velunta::kuis_diagnostik {

// Each row: the question, the right option, then four wrong ones.
const std::array<kuis::QuestionRow, 10> BI_SOAL { {
    { "Dina diminta gurunya mengamati piranti pedaq api yang dibawa ke kelas. Ia hanya melihatnya sekilas, "
      "lalu langsung menulis bahwa piranti itu sama saja dengan keranjang biasa di pasar.\n\n"
      "Apa yang seharusnya Dina lakukan agar ia benar-benar mengamati piranti tersebut?",
      "Memperhatikan bentuk, bahan, warna, dan isi piranti dengan saksama sebelum menulis catatan.",
      "Mencari gambar keranjang lain di internet, lalu menyalin keterangannya.",
      "Menulis catatan secepat mungkin agar tidak kehabisan waktu.",
      "Menanyakan kepada teman keranjang mana yang paling bagus.",
      "Menebak kegunaan piranti itu dari namanya saja." },
    { "Raka mengamati piranti pedaq api, sebuah wadah anyaman yang berisi daun sirih, daun legundi, buah "
      "pinang, dan kapur sirih. Setelah itu ia menulis beberapa catatan di bukunya.\n\n"
      "Catatan manakah yang berisi hasil pengamatan, bukan pendapat atau dugaan?",
      "Wadah itu berbentuk bulat dan dianyam dari helai daun lontar kering.",
      "Wadah itu pasti dibuat oleh perajin paling terampil di desanya.",
      "Wadah itu adalah benda paling indah dalam seluruh upacara.",
      "Sepertinya wadah itu sudah berumur ratusan tahun.",
      "Wadah itu mungkin lebih mahal daripada tas kulit." },
    { "Ketika mengamati isi piranti pedaq api bersama kelompoknya, Sinta berkata, \"Daun sirih ini pasti "
      "baru dipetik tadi pagi karena warnanya masih hijau segar.\" Teman-temannya langsung setuju.\n\n"
      "Bagaimana sebaiknya Sinta mencatat hal itu dalam laporan pengamatannya?",
      "Mencatat warna daun sirih yang hijau, lalu menanyakan waktu pemetikannya kepada pelaksana upacara.",
      "Mencatat bahwa daun sirih dipetik tadi pagi karena dugaannya pasti benar.",
      "Tidak mencatat daun sirih karena warnanya kurang menarik.",
      "Mencatat bahwa semua daun sirih di Lombok berwarna hijau segar.",
      "Mengganti daun sirih itu dengan daun lain yang lebih segar." },
    { "Fajar telah mencatat benda-benda yang ada di dalam piranti pedaq api: daun sirih, daun legundi, buah "
      "pinang, dan kapur sirih. Ia ingin menyusun catatannya supaya mudah dipahami pembaca laporannya.\n\n"
      "Cara mengelompokkan hasil pengamatan tersebut yang paling tepat adalah ...",
      "Mengelompokkan benda menurut ciri yang sama, misalnya dedaunan, buah, dan bahan olahan.",
      "Mengelompokkan benda menurut yang paling disukai Fajar.",
      "Menuliskan semua benda secara acak agar terlihat beragam.",
      "Mengelompokkan benda menurut huruf pertama namanya saja.",
      "Menggabungkan semua benda dalam satu kelompok tanpa penjelasan." },
    { "Nadia ragu apakah daun legundi di dalam piranti pedaq api mempunyai makna tertentu. Seorang temannya "
      "yakin bahwa daun itu hanya hiasan, tetapi ia tidak dapat menjelaskan dari mana ia mengetahuinya.\n\n"
      "Langkah yang paling tepat untuk memastikan informasi tersebut adalah ...",
      "Bertanya kepada tetua adat atau pelaksana upacara yang memahami tradisi pedaq api.",
      "Langsung menulis bahwa daun legundi hanyalah hiasan.",
      "Menghapus daun legundi dari catatan karena membingungkan.",
      "Memilih jawaban yang paling banyak disukai teman sekelas.",
      "Menebak makna daun legundi dari warnanya." },
    { "Budi sakit sehingga tidak ikut kegiatan pengamatan. Keesokan harinya ia meminta Ani menjelaskan "
      "piranti pedaq api yang telah diamati kelompok mereka, karena Budi belum pernah melihatnya.\n\n"
      "Penjelasan Ani yang paling jelas bagi Budi adalah ...",
      "Menjelaskan bentuk, bahan, isi, dan kegunaan piranti secara runtut dengan kata-kata yang mudah dipahami.",
      "Mengatakan bahwa piranti itu bagus dan seharusnya Budi ikut melihatnya.",
      "Menyebutkan nama piranti itu saja tanpa keterangan lain.",
      "Menceritakan perjalanan kelompok menuju tempat pengamatan.",
      "Meminta Budi membayangkan sendiri bentuk piranti itu." },
    { "Saat kelompoknya mengamati wadah anyaman lontar dalam upacara pedaq api, Rudi berkata, \"Sudah, kita "
      "lihat sebentar saja. Semua wadah anyaman kan sama bentuknya, tidak perlu dicatat rinci.\"\n\n"
      "Tanggapan yang paling tepat terhadap pendapat Rudi adalah ...",
      "Mengajak Rudi memperhatikan ciri khas wadah itu karena setiap benda dapat memiliki perbedaan.",
      "Menyetujui pendapat Rudi agar pengamatan cepat selesai.",
      "Meminta Rudi keluar dari kelompok pengamatan.",
      "Mengganti objek pengamatan dengan benda lain yang lebih mudah.",
      "Mencatat bahwa semua wadah anyaman memang sama bentuknya." },
    { "Guru meminta setiap siswa mencatat ukuran piranti pedaq api yang diletakkan di atas meja. Beberapa "
      "siswa menulis catatan dengan cara yang berbeda-beda.\n\n"
      "Catatan manakah yang paling sesuai dengan pengamatan yang cermat?",
      "Garis tengah wadah sekitar 25 cm dan tingginya sekitar 10 cm, diukur dengan penggaris.",
      "Wadahnya cukup besar, kira-kira seperti wadah pada umumnya.",
      "Wadahnya kecil sekali sehingga ukurannya tidak penting.",
      "Ukurannya pasti sama dengan wadah di rumah nenek.",
      "Ukurannya tidak perlu dicatat karena semua orang sudah tahu." },
    { "Dalam laporan pengamatan tentang upacara pedaq api, bagian manakah yang sebaiknya tidak dimasukkan "
      "karena bukan hasil pengamatan?",
      "Perasaan penulis bahwa upacara itu membosankan.",
      "Jenis bahan alam yang digunakan dalam piranti.",
      "Urutan kegiatan yang berlangsung selama upacara.",
      "Bentuk dan warna wadah anyaman lontar.",
      "Orang-orang yang terlibat dalam upacara." },
    { "Saat membaca ulang catatannya, Lala menyadari bahwa ia lupa mencatat warna kapur sirih di dalam "
      "piranti pedaq api. Ia juga tidak yakin bahan apa yang dipakai untuk membuat kapur sirih itu.\n\n"
      "Apa yang sebaiknya dilakukan Lala sebelum menulis laporannya?",
      "Mengamati kembali kapur sirih itu dan menanyakan bahan pembuatnya kepada orang yang mengetahuinya.",
      "Menuliskan warna yang menurutnya paling mungkin.",
      "Menghapus kapur sirih dari laporannya.",
      "Menyalin catatan teman tanpa memeriksanya lagi.",
      "Menulis bahwa kapur sirih tidak penting dalam upacara." },
} };

} // namespace velunta::kuis_diagnostik
