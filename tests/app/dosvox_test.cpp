/*
 * Checks how dosvox::registra puts the game's entry into the [progjogos] section of an ini file,
 * and the reading and writing of single values beneath it. Most tests write a text with grava into
 * a folder of their own, call registra, and compare its result and the bytes le reads back. Where
 * a failure is wanted, a folder takes the ini's name. The notices go through callbacks that
 * collect them, and memoriafalsa carries what was already said from one simulated start to the
 * next.
 */
#include "dosvox.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "apoio.h"

namespace {

namespace fs = std::filesystem;

// Expected files are built from the program's own entry, so the cases check where and how it is
// put in rather than its exact wording.
const std::string E = dosvox::entrada;

// The folder and what is in it go away with the object, so a fresh one per case keeps files from
// leaking between cases.
class pastatemp {
 public:
  // Only joins the path; nothing is created, which the tests of a missing file count on.
  std::string operator/(const std::string& n) const { return d_.filePath(QString::fromStdString(n)).toStdString(); }

 private:
  QTemporaryDir d_;
};

// Binary mode keeps \n and \r as given on every platform, since line endings are part of what is
// tested. The stream closes on return, so the text is in the file before registra opens it.
void grava(const std::string& caminho, const std::string& texto) {
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  f << texto;
}

// A file that can't be opened reads as empty, the same as an empty one, so a test for absence has
// to ask the file system instead.
std::string le(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

struct caso {
  const char* nome;
  std::string antes;
  std::string depois;  // the whole file afterwards
  dosvox::resultado r;
  const char* chave;  // the key written, or ""
};

// Numbers are tried upwards from jogo25 until one holds the product, which ends the search with
// nothing written, or one is absent or empty, which takes the entry. So an entry in jogo3 is not
// seen, and with jogo25 taken, jogo26 absent and the product in jogo27, jogo26 still gets a second
// entry. Section, key and product names match in any letter case.
std::vector<caso> casos() {
  // A new key goes below the section's last line that isn't blank, whatever its number, so jogo26
  // can land under jogo27. It ends as the file's first line does, or with CRLF in an empty file:
  // after "jogo25=a\r" in a CRLF file, the jogo26 line ends in CRLF. An empty key is filled where
  // it stands, keeping its indent and spelling.
  return {
      {"sem secao progjogos: jogo25 numa secao nova, CRLF do arquivo",
       "[geral]\r\nvoz=1\r\n; comentario\r\n",
       "[geral]\r\nvoz=1\r\n; comentario\r\n[progjogos]\r\njogo25=" + E + "\r\n",
       dosvox::resultado::escrito, "jogo25"},
      {"jogo25 a jogo30 ocupados: jogo31",
       "[progjogos]\njogo25=a\njogo26=b\njogo27=c\njogo28=d\njogo29=e\njogo30=f\n[depois]\nx=1\n",
       "[progjogos]\njogo25=a\njogo26=b\njogo27=c\njogo28=d\njogo29=e\njogo30=f\njogo31=" + E +
           "\n[depois]\nx=1\n",
       dosvox::resultado::escrito, "jogo31"},
      {"jogo25 com o nome do produto em minusculas: nada escrito",
       "[progjogos]\r\njogo25=y,c:\\outro\\zumbar.exe,-x,zumbarel\r\n",
       "[progjogos]\r\njogo25=y,c:\\outro\\zumbar.exe,-x,zumbarel\r\n",
       dosvox::resultado::jaregistrado, ""},
      {"jogo26 vazio antes de jogo27 com o produto: segunda entrada em jogo26",
       "[progjogos]\r\njogo25=y,c:\\xadrez.exe,-a,Xadrez\r\njogo27=" + E + "\r\n",
       "[progjogos]\r\njogo25=y,c:\\xadrez.exe,-a,Xadrez\r\njogo27=" + E + "\r\njogo26=" + E +
           "\r\n",
       dosvox::resultado::escrito, "jogo26"},
      {"produto so em jogo3: entrada nova em jogo25", "[progjogos]\njogo3=" + E + "\n",
       "[progjogos]\njogo3=" + E + "\njogo25=" + E + "\n", dosvox::resultado::escrito, "jogo25"},
      {"chave vazia presente: escrita no lugar, com o nome da secao em outra caixa",
       "[ProgJogos]\r\n  JOGO25 =   \r\njogo26=z\r\n",
       "[ProgJogos]\r\n  JOGO25 =" + E + "\r\njogo26=z\r\n", dosvox::resultado::escrito, "jogo25"},
      {"ultima linha sem quebra: a quebra vem antes da chave nova", "[progjogos]\njogo25=a",
       "[progjogos]\njogo25=a\njogo26=" + E + "\n", dosvox::resultado::escrito, "jogo26"},
      {"ultima linha terminada so por CR: a chave nova numa linha propria",
       "[progjogos]\r\njogo25=a\r", "[progjogos]\r\njogo25=a\rjogo26=" + E + "\r\n",
       dosvox::resultado::escrito, "jogo26"},
      {"chave sem '=' e uma chave vazia: a linha dela recebe a entrada",
       "[progjogos]\r\njogo25\r\njogo26=y,c:\\xadrez.exe,-a,Xadrez\r\n",
       "[progjogos]\r\njogo25=" + E + "\r\njogo26=y,c:\\xadrez.exe,-a,Xadrez\r\n",
       dosvox::resultado::escrito, "jogo25"},
      {"chave sem '=' com espacos, depois de outro jogo", "[progjogos]\njogo25=a\n  JOGO26  \n",
       "[progjogos]\njogo25=a\n  JOGO26=" + E + "\n", dosvox::resultado::escrito, "jogo26"},
      {"chave sem '=' na ultima linha, sem quebra", "[progjogos]\r\njogo25",
       "[progjogos]\r\njogo25=" + E, dosvox::resultado::escrito, "jogo25"},
      {"linhas terminadas so por CR: lidas uma a uma, a chave nova com CR",
       "[progjogos]\rjogo25=a\rjogo26=b\r[outra]\rjogo27=nao conta\r",
       "[progjogos]\rjogo25=a\rjogo26=b\rjogo27=" + E + "\r[outra]\rjogo27=nao conta\r",
       dosvox::resultado::escrito, "jogo27"},
      {"linhas terminadas so por CR com a entrada ja la: nada escrito",
       "[geral]\rvoz=1\r[progjogos]\rjogo25=a\rjogo26=" + E + "\r",
       "[geral]\rvoz=1\r[progjogos]\rjogo25=a\rjogo26=" + E + "\r",
       dosvox::resultado::jaregistrado, ""},
      {"sem secao num arquivo de CRs: a secao nova com CR", "[geral]\rvoz=1\r",
       "[geral]\rvoz=1\r[progjogos]\rjogo25=" + E + "\r", dosvox::resultado::escrito, "jogo25"},
      {"linhas em branco antes da secao seguinte ficam onde estao",
       "[progjogos]\njogo25=a\n\n[outra]\njogo26=nao conta\n",
       "[progjogos]\njogo25=a\njogo26=" + E + "\n\n[outra]\njogo26=nao conta\n",
       dosvox::resultado::escrito, "jogo26"},
      {"comentario com o nome do produto nao conta", "[progjogos]\r\n;jogo25=Zumbarel\r\n",
       "[progjogos]\r\n;jogo25=Zumbarel\r\njogo25=" + E + "\r\n", dosvox::resultado::escrito,
       "jogo25"},
      {"arquivo vazio", "", "[progjogos]\r\njogo25=" + E + "\r\n", dosvox::resultado::escrito,
       "jogo25"},
      {"valor lido nunca executado: texto estranho so e comparado",
       "[progjogos]\njogo25=$(rm -rf /); `x` %PATH%\n",
       "[progjogos]\njogo25=$(rm -rf /); `x` %PATH%\njogo26=" + E + "\n",
       dosvox::resultado::escrito, "jogo26"},
  };
}

TEST(Dosvox, CadaCasoDoMenu) {
  for (const caso& c : casos()) {
    SCOPED_TRACE(c.nome);
    // Declared inside the loop, so each case starts with no ini but its own.
    pastatemp d;
    const std::string ini = d / "dosvox.ini";
    grava(ini, c.antes);
    std::vector<std::string> avisos;
    // Starts empty, and the cases with nothing to write expect it to be empty afterwards too.
    std::string chave;
    auto r = dosvox::registra(
        ini, [&](const std::string& a) { avisos.push_back(a); }, &chave);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(le(ini), c.depois);
    EXPECT_EQ(chave, c.chave);
    // Neither writing the entry nor finding it already there is worth a notice.
    EXPECT_TRUE(avisos.empty());
  }
}

// The first call passes over jogo25=a and fills jogo26; the second has to recognise that entry
// instead of going on to jogo27.
TEST(Dosvox, SegundaVezNaoEscreveDeNovo) {
  pastatemp d;
  const std::string ini = d / "dosvox.ini";
  grava(ini, "[progjogos]\njogo25=a\n");
  // Fatal on failure, because the second call proves nothing unless the first one wrote. No notice
  // function is given; CadaCasoDoMenu shows that these two outcomes don't call one.
  ASSERT_EQ(dosvox::registra(ini, {}), dosvox::resultado::escrito);
  const std::string uma = le(ini);
  EXPECT_EQ(dosvox::registra(ini, {}), dosvox::resultado::jaregistrado);
  EXPECT_EQ(le(ini), uma);
}

// A missing ini is an ordinary outcome: it is not created and no notice is given. An empty path,
// which is what caminhopadrao gives outside Windows, ends the same way.
TEST(Dosvox, SemArquivoNadaEscrito) {
  pastatemp d;
  const std::string ini = d / "dosvox.ini";
  int avisos = 0;
  EXPECT_EQ(dosvox::registra(ini, [&](const std::string&) { ++avisos; }),
            dosvox::resultado::semarquivo);
  EXPECT_FALSE(fs::exists(ini));
  EXPECT_EQ(dosvox::registra("", [&](const std::string&) { ++avisos; }),
            dosvox::resultado::semarquivo);
  EXPECT_EQ(avisos, 0);
}

// Root can write any file, so the file that can't be written is a folder of that name.
TEST(Dosvox, ArquivoQueNaoSePodeEscreverAvisaComOCaminho) {
  pastatemp d;
  const std::string ini = d / "dosvox.ini";
  fs::create_directory(ini);
  std::vector<std::string> avisos;
  EXPECT_EQ(dosvox::registra(ini, [&](const std::string& a) { avisos.push_back(a); }),
            dosvox::resultado::falhou);
  // Fatal, since the next line reads element 0.
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0], "Unable to write to " + ini);
  // The failed write must leave what was at the path as it was, not replace it with a file.
  EXPECT_TRUE(fs::is_directory(ini));
}

// What the settings would keep from one start to the next.
class memoriafalsa : public dosvox::memoria {
 public:
  // Notices are remembered by their whole text, path included, so the same failure on another file
  // counts as new.
  bool jadisse(const std::string& a) override { return ditos.count(a) > 0; }
  void disse(const std::string& a) override { ditos.insert(a); }
  std::set<std::string> ditos;
};

// Each start makes its own wrapper over the same remembered settings, as the program does.
TEST(Dosvox, OAvisoEDitoUmaVezEmTodasAsPartidas) {
  pastatemp d;
  const std::string ini = d / "dosvox.ini";
  fs::create_directory(ini);
  // Shared by the wrappers of all three starts; a new one for each start would make the notice
  // come back every time.
  auto m = std::make_shared<memoriafalsa>();
  std::vector<std::string> caixas;
  for (int partida = 0; partida < 3; ++partida) {
    auto avisa = dosvox::umavez([&](const std::string& a) { caixas.push_back(a); }, m);
    // Silencing the notice doesn't change the result: the second and third starts still report
    // falhou.
    EXPECT_EQ(dosvox::registra(ini, avisa), dosvox::resultado::falhou) << partida;
  }
  ASSERT_EQ(caixas, std::vector<std::string>{"Unable to write to " + ini});
  // Another file is another message.
  const std::string outro = d / "outro.ini";
  fs::create_directory(outro);
  // The text now names outro.ini, so it passes the same memory and caixas grows from 1 to 2.
  dosvox::registra(outro, dosvox::umavez([&](const std::string& a) { caixas.push_back(a); }, m));
  EXPECT_EQ(caixas.size(), 2u);
  // With nothing to remember by, every start says it.
  std::vector<std::string> sem;
  for (int partida = 0; partida < 2; ++partida)
    dosvox::registra(ini, dosvox::umavez([&](const std::string& a) { sem.push_back(a); }, nullptr));
  EXPECT_EQ(sem.size(), 2u);
}

TEST(Dosvox, LeValor) {
  // x=0 stands before any section and so belongs to none. Section [a] comes twice and the first
  // one counts: k gives "v", with the spaces around it dropped, not "segunda".
  const std::string t = "x=0\r\n[a]\r\nk = v \r\n[b]\r\nk=w\r\n[a]\r\nk=segunda\r\n";
  // The "?" stands in for an absent key, so absence can't be mistaken for an empty value.
  EXPECT_EQ(dosvox::levalor(t, "a", "k").value_or("?"), "v");
  EXPECT_EQ(dosvox::levalor(t, "B", "K").value_or("?"), "w");
  EXPECT_FALSE(dosvox::levalor(t, "a", "x"));
  EXPECT_FALSE(dosvox::levalor(t, "c", "k"));
  // A UTF-8 byte order mark before the first section must not hide it, and the quotes around a
  // value are not part of it.
  EXPECT_EQ(dosvox::levalor("\xEF\xBB\xBF[a]\nk=\"entre aspas\"\n", "a", "k").value_or("?"),
            "entre aspas");
}

// A bare k is a key that is present with an empty value, and it ends the search, so k=depois below
// it is not reached. A comment or a section header with the same name is no such key.
TEST(Dosvox, ChaveSemIgualEVaziaEDepoisDelaNadaConta) {
  const std::string t = "[a]\r\n  k  \r\nk=depois\r\n";
  // Present but empty differs from absent: this must hold a value before the next line
  // dereferences it.
  ASSERT_TRUE(dosvox::levalor(t, "a", "k"));
  EXPECT_EQ(*dosvox::levalor(t, "a", "k"), "");
  EXPECT_FALSE(dosvox::levalor("[a]\r\n;k\r\n", "a", "k"));
  EXPECT_FALSE(dosvox::levalor("[a]\r\n[k]\r\n", "a", "k"));
}

TEST(Dosvox, CadaFimDeLinhaSeparaLinhas) {
  for (const char* fim : {"\r\n", "\n", "\r"}) {
    // Printed with escapes, as a bare CR or LF in the trace would be invisible.
    SCOPED_TRACE(testing::PrintToString(std::string(fim)));
    const std::string f = fim;
    // The last line has no ending, so j=3 also checks that the end of the text closes a line.
    const std::string t = "[a]" + f + "k=1" + f + "[b]" + f + "k=2" + f + "j=3";
    EXPECT_EQ(dosvox::levalor(t, "a", "k").value_or("?"), "1");
    EXPECT_EQ(dosvox::levalor(t, "b", "k").value_or("?"), "2");
    EXPECT_EQ(dosvox::levalor(t, "b", "j").value_or("?"), "3");
    EXPECT_FALSE(dosvox::levalor(t, "a", "j"));
    // Only the k of [a] changes; the k of [b] and every line ending stay as they were.
    EXPECT_EQ(dosvox::escrevevalor(t, "a", "k", "9"), "[a]" + f + "k=9" + f + "[b]" + f + "k=2" + f + "j=3");
  }
}

// A key filled in place keeps its own line's ending, whatever the file's first line uses, and a
// last line with no ending gets none: the rest of the file stays byte for byte.
TEST(Dosvox, ChavePreenchidaGuardaOFimDaSuaLinha) {
  struct preenchida {
    const char* nome;
    std::string antes;
    std::string depois;
  };
  // All of these fill an empty jogo25 in place. Blanks after the key or the = give way to the
  // entry. LF followed by CR is two endings, not one: the LF closes jogo25 and the CR is a blank
  // line of its own, which must survive.
  const preenchida casos[] = {
      {"LF num arquivo CRLF", "[progjogos]\r\njogo25=\njogo26=b\r\n",
       "[progjogos]\r\njogo25=" + E + "\njogo26=b\r\n"},
      {"CRLF num arquivo LF, chave sem '='", "[progjogos]\njogo25  \r\n[outra]\nx=1\n",
       "[progjogos]\njogo25=" + E + "\r\n[outra]\nx=1\n"},
      {"CR so num arquivo CRLF", "[progjogos]\r\njogo25=\rjogo26=b\r\n",
       "[progjogos]\r\njogo25=" + E + "\rjogo26=b\r\n"},
      {"CR so no fim do arquivo, num arquivo LF", "[progjogos]\njogo25=\r",
       "[progjogos]\njogo25=" + E + "\r"},
      {"LF e depois CR: a linha vazia fica", "[progjogos]\r\njogo25=\n\r[outra]\r\n",
       "[progjogos]\r\njogo25=" + E + "\n\r[outra]\r\n"},
      {"ultima linha com '=' e sem quebra", "[progjogos]\r\njogo25=  ",
       "[progjogos]\r\njogo25=" + E},
      {"ultima linha sem '=' e sem quebra, num arquivo LF", "[progjogos]\njogo25 ",
       "[progjogos]\njogo25=" + E},
  };
  for (const preenchida& c : casos) {
    SCOPED_TRACE(c.nome);
    pastatemp d;
    const std::string ini = d / "dosvox.ini";
    grava(ini, c.antes);
    std::string chave;
    EXPECT_EQ(dosvox::registra(ini, [](const std::string&) {}, &chave),
              dosvox::resultado::escrito);
    EXPECT_EQ(chave, "jogo25");
    // Both sides go through PrintToString so that a mismatch shows \r and \n as escapes; a
    // difference in endings alone would otherwise be hard to see.
    EXPECT_EQ(testing::PrintToString(le(ini)), testing::PrintToString(c.depois));
  }
}

TEST(Dosvox, CaminhoPadraoForaDoWindowsENenhum) {
#ifdef _WIN32
  EXPECT_EQ(dosvox::caminhopadrao(), "c:\\windows\\dosvox.ini");
#else
  // With this empty path registra returns semarquivo, so the default touches no file outside
  // Windows.
  EXPECT_EQ(dosvox::caminhopadrao(), "");
#endif
}

}  // namespace
