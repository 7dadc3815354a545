// The clip generator voice/gera on small tables in a temporary folder: a clip is made again
// only when its own line changes, clips of removed lines go, and failures stop the build.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

#include "wav.h"

namespace {

// A generator that crashed or was killed gives codigo -1, which no normal exit is confused with by
// a test that expects 0.
struct resultado {
  int codigo;
  QString erros;
};

// Each test gets its own fixture object and so its own temporary folder, removed with it. Table,
// clips and stamps all lie inside, so no test sees what another one made.
class Gerador : public ::testing::Test {
 protected:
  QTemporaryDir tmp;
  QString tabela() const { return tmp.filePath("falas.tsv"); }
  QString saida() const { return tmp.filePath("voz"); }
  QString clip(const QString& n) const { return saida() + "/" + n; }

  // The file is closed when f goes out of scope, so the generator started afterwards sees the
  // whole text. A failed ASSERT leaves only this helper, not the test that called it.
  void escreve(const QString& caminho, const QByteArray& conteudo) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
  }
  // A file that cannot be opened reads as empty, the same as an empty file; a test that compares
  // two reads must rule that out first.
  QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Runs the script to its end, with the stamp folder always the same whatever the destination, so
  // two destinations in one test share their stamps. The extra arguments follow the three paths. A
  // run over 60 seconds fails the test here, but the caller still gets a result.
  resultado gera(const QString& destino, QStringList extra = {}) {
    QProcess p;
    p.start("bash", QStringList{ZUMBAR_GERA, tabela(), destino, tmp.filePath("carimbos")} + extra);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
  }
  // Hidden and system files are listed too, so a leftover cannot go unnoticed, and the order by
  // name lets the result be compared with a fixed list.
  QStringList arquivos(const QString& d) {
    return QDir(d).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
};

// The tests edit this text by exact match: "sine 660" occurs only in the line of b.wav, and the
// whole line of a.wav is cut out elsewhere. A change here must be carried over to those
// replacements.
const QByteArray tres =
    "# a comment, and a blank line\n\n"
    "a.wav\tefeito\tsynth 0.3 sine 440 fade q 0.01 0.3 0.1 norm -3\n"
    "b.wav\tefeito\tsynth 0.3 sine 660 fade q 0.01 0.3 0.1 norm -3\n"
    "c.wav\tfala\tum\n";

TEST_F(Gerador, OnlyTheChangedLineIsMadeAgain) {
  ASSERT_TRUE(tmp.isValid());
  escreve(tabela(), tres);
  const auto r1 = gera(saida());
  ASSERT_EQ(r1.codigo, 0) << r1.erros.toStdString();
  EXPECT_TRUE(r1.erros.isEmpty()) << "the build stays quiet: " << r1.erros.toStdString();
  EXPECT_EQ(arquivos(saida()), (QStringList{"a.wav", "b.wav", "c.wav"}));
  for (const QString n : {"a.wav", "b.wav", "c.wav"}) {
    std::string erro;
    EXPECT_TRUE(lewavarquivo(clip(n), erro)) << n.toStdString() << ": " << erro;
  }
  const QByteArray b1 = le(clip("b.wav"));

  // Marks that would be overwritten if a and c were made again.
  escreve(clip("a.wav"), "marca a");
  escreve(clip("c.wav"), "marca c");
  QByteArray mudada = tres;
  mudada.replace("sine 660", "sine 880");
  escreve(tabela(), mudada);
  const auto r2 = gera(saida());
  ASSERT_EQ(r2.codigo, 0) << r2.erros.toStdString();
  EXPECT_EQ(le(clip("a.wav")), "marca a");
  EXPECT_EQ(le(clip("c.wav")), "marca c");
  const QByteArray b2 = le(clip("b.wav"));
  // Different bytes alone would also come from a missing or broken file, so the new clip must
  // parse as well.
  EXPECT_NE(b2, b1);
  std::string erro;
  EXPECT_TRUE(lewav(b2, erro)) << erro;

  // A clip deleted by hand comes back on the next run even though its line did not change.
  QFile::remove(clip("c.wav"));
  ASSERT_EQ(gera(saida()).codigo, 0);
  EXPECT_TRUE(lewavarquivo(clip("c.wav"), erro)) << erro;
}

TEST_F(Gerador, RemovedLinesAndStrangersLeaveTheFolder) {
  escreve(tabela(), tres);
  ASSERT_EQ(gera(saida()).codigo, 0);
  // Neither this file nor the hidden one has a line in the table, so both must go; dom.mid has
  // none either and stays only because -k names it.
  escreve(clip("velho.wav"), "from a line that is gone");
  escreve(clip(".escondido"), "x");
  escreve(clip("dom.mid"), "kept");
  QByteArray menos = tres;
  menos.replace("a.wav\tefeito\tsynth 0.3 sine 440 fade q 0.01 0.3 0.1 norm -3\n", "");
  escreve(tabela(), menos);
  const auto r = gera(saida(), {"-k", "dom.mid"});
  ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
  EXPECT_EQ(arquivos(saida()), (QStringList{"b.wav", "c.wav", "dom.mid"}));
  EXPECT_EQ(le(clip("dom.mid")), "kept");
  // A stamp is named after its clip plus ".carimbo", and the one of a.wav must go together with
  // the clip.
  EXPECT_EQ(arquivos(tmp.filePath("carimbos")), (QStringList{"b.wav.carimbo", "c.wav.carimbo"}));

  // The line comes back: its clip is made again, not taken from a stale stamp.
  escreve(tabela(), tres);
  ASSERT_EQ(gera(saida(), {"-k", "dom.mid"}).codigo, 0);
  std::string erro;
  EXPECT_TRUE(lewavarquivo(clip("a.wav"), erro)) << erro;
}

TEST_F(Gerador, TwoFreshRunsGiveTheSameBytes) {
  escreve(tabela(), tres);
  ASSERT_EQ(gera(tmp.filePath("um")).codigo, 0);
  // Without its stamps the second run has nothing to lean on from the first, so equal bytes come
  // from making the clips twice.
  QDir(tmp.filePath("carimbos")).removeRecursively();
  ASSERT_EQ(gera(tmp.filePath("dois")).codigo, 0);
  for (const QString n : {"a.wav", "b.wav", "c.wav"}) {
    SCOPED_TRACE(n.toStdString());
    const QByteArray um = le(tmp.filePath("um/" + n));
    // Two missing clips would both read as empty and compare equal.
    EXPECT_FALSE(um.isEmpty());
    EXPECT_EQ(um, le(tmp.filePath("dois/" + n)));
  }
}

struct tabelaruim {
  const char* porque;
  QByteArray linhas;
};

TEST_F(Gerador, ABadTableFailsTheBuildAndLeavesNoClipBehind) {
  const tabelaruim casos[] = {
      {"unknown kind", "x.wav\tcanto\tla la\n"},
      {"recipe sox refuses", "x.wav\tefeito\tsynth 0.3 nada\n"},
      {"no words", "x.wav\tfala\n"},
      {"same file twice", "x.wav\tfala\tum\nx.wav\tfala\tdois\n"},
      {"a path instead of a file name", "../x.wav\tfala\tum\n"},
      {"a rate that is no number", "x.wav\tfala\tum\t-c 2 -b 16 -e signed\tfmt16\tdepressa\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.porque);
    // Clips and stamps of the case before are cleared, so whatever is found after the run was made
    // by this table.
    QDir(saida()).removeRecursively();
    QDir(tmp.filePath("carimbos")).removeRecursively();
    escreve(tabela(), c.linhas);
    const auto r = gera(saida());
    EXPECT_NE(r.codigo, 0);
    EXPECT_FALSE(r.erros.isEmpty()) << "a failure says what went wrong";
    EXPECT_FALSE(QFile::exists(clip("x.wav")));
    // "../x.wav" taken from the clip folder would land here, one level up.
    EXPECT_FALSE(QFile::exists(tmp.filePath("x.wav")));
  }
  // Once the line is fixed the clip is made: a failed run left no stamp that would skip it.
  escreve(tabela(), "x.wav\tefeito\tsynth 0.3 sine 440 norm -3\n");
  const auto r = gera(saida());
  ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
  std::string erro;
  EXPECT_TRUE(lewavarquivo(clip("x.wav"), erro)) << erro;
}

}  // namespace
