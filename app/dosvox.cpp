#include "dosvox.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QString>
#include <algorithm>
#include <cctype>
#include <vector>

namespace dosvox {

const char* const entrada = "y,c:\\quorel\\domino\\zumbar.exe,-zmjogdomz,Zumbarel";
const char* const produto = "Zumbarel";

std::string caminhopadrao() {
#ifdef _WIN32
  return "c:\\windows\\dosvox.ini";
#else
  return std::string();
#endif
}

namespace {

struct linha {
  std::size_t inicio;   // offset of the first character
  std::size_t fim;      // offset just past the text, before the line ending
  std::size_t proxima;  // offset of the next line
};

// Lines end in CRLF, LF or a lone CR, as the platform's own reader takes them.
std::vector<linha> separa(const std::string& t) {
  std::vector<linha> ls;
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t fim = t.find_first_of("\r\n", i);
    if (fim == std::string::npos) {
      ls.push_back({i, t.size(), t.size()});
      break;
    }
    std::size_t proxima = fim + 1;
    if (t[fim] == '\r' && proxima < t.size() && t[proxima] == '\n') ++proxima;
    ls.push_back({i, fim, proxima});
    i = proxima;
  }
  return ls;
}

bool espaco(char c) { return c == ' ' || c == '\t'; }

std::string apara(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && espaco(s[a])) ++a;
  while (b > a && espaco(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::string maiusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

bool iguais(const std::string& a, const std::string& b) { return maiusculas(a) == maiusculas(b); }

std::string texto(const std::string& t, const linha& l) {
  std::string s = t.substr(l.inicio, l.fim - l.inicio);
  if (l.inicio == 0 && s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);  // a UTF-8 mark
  return s;
}

// The section name of a header line "[name]", or nothing.
std::optional<std::string> cabecalho(const std::string& s) {
  std::string a = apara(s);
  if (a.empty() || a[0] != '[') return std::nullopt;
  std::size_t f = a.find(']');
  if (f == std::string::npos) return std::nullopt;
  return apara(a.substr(1, f - 1));
}

bool comentario(const std::string& s) {
  std::string a = apara(s);
  return !a.empty() && a[0] == ';';
}

// Where the value of key=value starts within the line, or nothing when the line is not that
// key. A line that names the key without "=" is that key with an empty value: its value starts
// at the end of the line.
std::optional<std::size_t> igual(const std::string& s, const std::string& chave) {
  if (comentario(s)) return std::nullopt;
  std::size_t p = s.find('=');
  if (!iguais(apara(s.substr(0, p)), chave)) return std::nullopt;
  return p == std::string::npos ? s.size() : p + 1;
}

struct achado {
  std::optional<std::size_t> secao;  // index of the first line after the header
  std::size_t fimsecao = 0;          // index of the next header, or the line count
  std::optional<std::size_t> chave;  // index of the key's line
};

achado procura(const std::string& t, const std::vector<linha>& ls, const std::string& secao,
               const std::string& chave) {
  achado a;
  for (std::size_t i = 0; i < ls.size(); ++i) {
    auto nome = cabecalho(texto(t, ls[i]));
    if (!a.secao) {
      if (nome && iguais(*nome, secao)) a.secao = i + 1;
      continue;
    }
    if (nome) {
      a.fimsecao = i;
      return a;
    }
    if (!a.chave && igual(texto(t, ls[i]), chave)) a.chave = i;
  }
  a.fimsecao = ls.size();
  return a;
}

// The file's own line ending, taken from its first line; CRLF when it has no line yet.
std::string quebra(const std::string& t) {
  std::size_t f = t.find_first_of("\r\n");
  if (f == std::string::npos) return "\r\n";
  if (t[f] == '\n') return "\n";
  return f + 1 < t.size() && t[f + 1] == '\n' ? "\r\n" : "\r";
}

}  // namespace

std::optional<std::string> levalor(const std::string& t, const std::string& secao,
                                   const std::string& chave) {
  auto ls = separa(t);
  achado a = procura(t, ls, secao, chave);
  if (!a.chave) return std::nullopt;
  std::string s = texto(t, ls[*a.chave]);
  std::string v = apara(s.substr(*igual(s, chave)));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

std::string escrevevalor(const std::string& t, const std::string& secao, const std::string& chave,
                         const std::string& valor) {
  auto ls = separa(t);
  achado a = procura(t, ls, secao, chave);
  std::string eol = quebra(t);
  if (a.chave) {
    const linha& l = ls[*a.chave];
    const std::string s = texto(t, l);
    std::size_t p = l.inicio + *igual(s, chave);
    if (l.inicio == 0 && t.rfind("\xEF\xBB\xBF", 0) == 0) p += 3;
    if (s.find('=') != std::string::npos) return t.substr(0, p) + valor + t.substr(l.fim);
    // The key alone on its line: it gets its "=" right after its name.
    std::size_t nome = l.fim;
    while (nome > l.inicio && espaco(t[nome - 1])) --nome;
    return t.substr(0, nome) + "=" + valor + t.substr(l.fim);
  }
  std::string nova = chave + "=" + valor + eol;
  if (a.secao) {
    // After the section's last line that holds anything, so blank lines before the next
    // section stay where they are.
    std::size_t ultima = *a.secao - 1;
    for (std::size_t i = *a.secao; i < a.fimsecao; ++i)
      if (!apara(texto(t, ls[i])).empty()) ultima = i;
    const linha& l = ls[ultima];
    if (l.proxima == l.fim) return t + eol + nova;  // the last line has no ending
    return t.substr(0, l.proxima) + nova + t.substr(l.proxima);
  }
  std::string r = t;
  if (!r.empty() && r.back() != '\n' && r.back() != '\r') r += eol;
  return r + "[" + secao + "]" + eol + nova;
}

resultado registra(const std::string& caminho, const std::function<void(const std::string&)>& avisa,
                   std::string* chaveescrita) {
  const QString arquivo = QString::fromStdString(caminho);
  if (caminho.empty() || !QFileInfo::exists(arquivo)) return resultado::semarquivo;
  // A file that exists but cannot be read reads as empty, as the platform's INI reader does;
  // writing then fails and is reported.
  std::string t;
  QFile f(arquivo);
  if (f.open(QIODevice::ReadOnly)) t = f.readAll().toStdString();
  f.close();

  const std::string titulo = maiusculas(produto);
  int n = 24;
  bool achou = false;
  std::string chave;
  for (;;) {
    ++n;
    chave = "jogo" + std::to_string(n);
    std::string v = levalor(t, "progjogos", chave).value_or(std::string());
    if (maiusculas(v).find(titulo) != std::string::npos) achou = true;
    if (achou || v.empty()) break;
  }
  if (achou) return resultado::jaregistrado;

  const std::string novo = escrevevalor(t, "progjogos", chave, entrada);
  QSaveFile s(arquivo);
  s.setDirectWriteFallback(true);
  bool ok =
      s.open(QIODevice::WriteOnly) &&
      s.write(novo.data(), static_cast<qint64>(novo.size())) == static_cast<qint64>(novo.size()) &&
      s.commit();
  if (!ok) {
    s.cancelWriting();
    if (avisa) avisa("Unable to write to " + caminho);
    return resultado::falhou;
  }
  if (chaveescrita) *chaveescrita = chave;
  return resultado::escrito;
}

namespace {

class configuracoes : public memoria {
 public:
  bool jadisse(const std::string& aviso) override {
    return s_.value(chave(aviso), false).toBool();
  }
  void disse(const std::string& aviso) override {
    s_.setValue(chave(aviso), true);
    s_.sync();
  }

 private:
  // A settings key may not hold slashes, and a path holds backslashes.
  static QString chave(const std::string& aviso) {
    return QStringLiteral("avisos/") +
           QString::fromLatin1(QByteArray::fromStdString(aviso).toBase64(
               QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  }
  QSettings s_{QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zumbar"),
               QStringLiteral("zumbar")};
};

}  // namespace

std::shared_ptr<memoria> memoriapadrao() { return std::make_shared<configuracoes>(); }

std::function<void(const std::string&)> umavez(std::function<void(const std::string&)> avisa,
                                               std::shared_ptr<memoria> m) {
  return [avisa = std::move(avisa), m = std::move(m)](const std::string& aviso) {
    if (m && m->jadisse(aviso)) return;
    // Remembered first: a box that is never answered (the game killed) still counts as said.
    if (m) m->disse(aviso);
    if (avisa) avisa(aviso);
  };
}

}  // namespace dosvox
