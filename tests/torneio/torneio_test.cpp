// tools/torneio as its users run it: a wrong command line is refused with a usage message and
// exit code 2; whole matches are reported one line per seat and a line of totals.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

struct saida {
  int codigo;
  QString out;
  QString err;
};

saida roda(const QStringList& args) {
  QProcess p;
  p.start(TORNEIO, args);
  EXPECT_TRUE(p.waitForFinished(120000));
  // On Windows a program's text output ends its lines in CRLF.
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).replace("\r\n", "\n"),
          QString::fromUtf8(p.readAllStandardError()).replace("\r\n", "\n")};
}

TEST(torneio, LinhaDeComandoErradaDaUsoECodigo2) {
  const struct {
    QStringList args;
    const char* motivo;
  } casos[] = {
      {{}, "number of matches is missing"},
      {{"10", "dardo"}, "give 2, 3 or 4 player names"},
      {{"10", "dardo", "jabuti", "pipoca", "nevoa", "bambu"}, "give 2, 3 or 4 player names"},
      {{"10", "dardo", "Jabuti"}, "\"Jabuti\" is not a player of the roster"},
      {{"10", "dardo", "zebra"}, "\"zebra\" is not a player of the roster"},
      {{"0", "dardo", "jabuti"}, "number of matches must be a whole number"},
      {{"-5", "dardo", "jabuti"}, "unknown option"},
      {{"dez", "dardo", "jabuti"}, "number of matches must be a whole number"},
      {{"99999999999999", "dardo", "jabuti"}, "number of matches must be a whole number"},
      {{"--semente", "x", "10", "dardo", "jabuti"}, "--semente needs a whole number"},
      {{"--rapido", "10", "dardo", "jabuti"}, "unknown option: --rapido"},
      {{"--duplas", "10", "dardo", "jabuti", "pipoca"}, "--duplas takes 4 player names, not 3"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const saida s = roda(c.args);
    EXPECT_EQ(s.codigo, 2);
    EXPECT_TRUE(s.err.contains(c.motivo)) << s.err.toStdString();
    EXPECT_TRUE(s.err.contains("usage: torneio")) << s.err.toStdString();
    EXPECT_TRUE(s.out.isEmpty());
  }
}

TEST(torneio, RelatorioDeCadaAssentoEDosTotais) {
  for (const QStringList& nomes :
       {QStringList{"dardo", "vagalume"}, QStringList{"lontra", "dardo", "jabuti"},
        QStringList{"quati", "dardo", "jabuti", "pipoca"}}) {
    for (const QStringList& modo : {QStringList{}, QStringList{"--mesa"}}) {
      SCOPED_TRACE((modo + nomes).join(' ').toStdString());
      const saida s = roda(modo + QStringList{"--confere", "--semente", "7", "40"} + nomes);
      ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
      const QStringList linhas = s.out.split('\n', Qt::SkipEmptyParts);
      ASSERT_EQ(linhas.size(), nomes.size() + 1) << s.out.toStdString();
      const QRegularExpression assento(
          "^(\\w+) +(\\d+) matches won +([\\d.]+)% \\(95%: +([\\d.]+)% to +([\\d.]+)%\\) +(\\d+) "
          "rounds won$");
      int ganhas = 0;
      int rodadas = 0;
      for (int i = 0; i < nomes.size(); ++i) {
        const auto m = assento.match(linhas[i]);
        ASSERT_TRUE(m.hasMatch()) << linhas[i].toStdString();
        EXPECT_EQ(m.captured(1), nomes[i]);
        const double parte = m.captured(3).toDouble();
        EXPECT_NEAR(parte, 100.0 * m.captured(2).toInt() / 40, 0.051);
        EXPECT_LE(m.captured(4).toDouble(), parte);
        EXPECT_GE(m.captured(5).toDouble(), parte);
        ganhas += m.captured(2).toInt();
        rodadas += m.captured(6).toInt();
        // A seat needs at least one round per two points, so a won match means two rounds won.
        EXPECT_GE(m.captured(6).toInt(), 2 * m.captured(2).toInt());
      }
      EXPECT_EQ(ganhas, 40);  // every match has exactly one winner
      const QRegularExpression totais("^40 matches, (\\d+) rounds, [\\d.]+ s, \\d+ matches/s$");
      const auto t = totais.match(linhas.back());
      ASSERT_TRUE(t.hasMatch()) << linhas.back().toStdString();
      EXPECT_GE(t.captured(1).toInt(), rodadas);  // annulled rounds are won by nobody
    }
  }
}

// The benchmark: every table size both ways, each line with both rates and their ratio.
TEST(torneio, BancadaMedeAsDuasManeiras) {
  const saida s = roda({"--bancada", "60"});
  ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
  const QStringList linhas = s.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(linhas.size(), 4) << s.out.toStdString();
  const QRegularExpression linha(
      "^(2 players|3 players|4 players|4 in pairs) +rules +(\\d+) matches/s \\(60\\) +table "
      "+(\\d+) "
      "matches/s \\(100\\) +([\\d.]+)x$");
  for (const QString& l : linhas) {
    const auto m = linha.match(l);
    ASSERT_TRUE(m.hasMatch()) << l.toStdString();
    EXPECT_GT(m.captured(2).toDouble(), 0);
    EXPECT_GT(m.captured(3).toDouble(), 0);
    // The rates are printed whole and the ratio to a tenth: a slow build prints small rates,
    // whose rounding alone moves their quotient by more than a tenth.
    const double regras = m.captured(2).toDouble(), mesa = m.captured(3).toDouble();
    const double razao = regras / mesa;
    EXPECT_NEAR(m.captured(4).toDouble(), razao,
                0.05 + razao * (0.5 / regras + 0.5 / mesa) + 0.001 * razao);
  }
  EXPECT_EQ(roda({"--bancada", "0"}).codigo, 2);
  EXPECT_EQ(roda({"--bancada", "10", "20"}).codigo, 2);
}

TEST(torneio, MesmaSementeMesmasPartidas) {
  const QStringList args{"--semente", "42", "30", "espora", "dardo", "jabuti"};
  const saida a = roda(args);
  const saida b = roda(args);
  ASSERT_EQ(a.codigo, 0);
  const auto semtempo = [](const QString& s) { return s.left(s.lastIndexOf(" rounds,")); };
  EXPECT_EQ(semtempo(a.out), semtempo(b.out));
}

}  // namespace
