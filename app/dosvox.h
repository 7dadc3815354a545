#pragma once
// The DOSVOX games menu: a minimal INI reader and writer that changes one key and leaves every
// other byte of the file as it was, and the game's own entry in section "progjogos".
// Nothing read from the file is ever executed: values are only compared.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace dosvox {

// What the game writes: the letter y, its install path, the menu argument and the menu title.
extern const char* const entrada;
extern const char* const produto;  // "Zumbarel", the title searched for in the menu

// "c:\windows\dosvox.ini" on Windows; empty elsewhere, where there is no DOSVOX to add to.
std::string caminhopadrao();

// The value of a key in a section (names compared ignoring case, spaces around names and
// values dropped), or nothing when the section or the key is missing. The first section of
// that name and the first key in it count. As the platform reads the file, lines end in CRLF,
// LF or a lone CR, and a line that holds a key without "=" gives that key an empty value.
std::optional<std::string> levalor(const std::string& texto, const std::string& secao,
                                   const std::string& chave);

// The file's text with key=valor written into the section: in place when the key is there
// (a key alone on its line gets "=" and the value), else after the section's last line, else
// in a new section at the end. New lines use the file's own line ending (CRLF when it has
// none yet).
std::string escrevevalor(const std::string& texto, const std::string& secao,
                         const std::string& chave, const std::string& valor);

enum class resultado {
  semarquivo,    // no menu file: nothing written
  jaregistrado,  // an entry with the product name was found
  escrito,       // the entry was written
  falhou,        // the file could not be written; avisa was called
};

// Adds the game's entry under the first empty key from jogo25 up, unless an entry holding the
// product name comes first. On a write failure, avisa gets "Unable to write to " and the path.
resultado registra(const std::string& caminho, const std::function<void(const std::string&)>& avisa,
                   std::string* chaveescrita = nullptr);

// What the game remembers from one start to the next about the messages it has said.
class memoria {
 public:
  virtual ~memoria() = default;
  virtual bool jadisse(const std::string& aviso) = 0;
  virtual void disse(const std::string& aviso) = 0;
};
// The user's own settings (on Windows under HKEY_CURRENT_USER\Software\zumbar\zumbar).
std::shared_ptr<memoria> memoriapadrao();

// avisa, but each message at most once ever: a player without the rights to the menu file would
// otherwise hear the same box at every start, about something only an administrator can mend.
std::function<void(const std::string&)> umavez(std::function<void(const std::string&)> avisa,
                                               std::shared_ptr<memoria> m);

}  // namespace dosvox
