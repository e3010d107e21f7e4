/*
 * Turns a binary template of container and variable lines into a linked list and writes that list
 * over the engine's configuration file, filling in two placeholder values on the way. The parser
 * links entries in file order and records nesting through parent pointers, going up one parent per
 * closing mark; the writer works the marks out again from those pointers. bde_run finds the
 * target, parses, writes through a temporary file and frees the list.
 */
#include "bdeconfig/BdeConfig.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
// The terminating zero counts against this size and bde_fgets stops one byte short of it, so the
// longest text accepted is 9998 bytes.
constexpr int kBufferSize = 10000;

// The container level a line after e lands in when no closing mark comes
// between them: inside e when e is a container, else beside it.
const bde_entry* LevelAfter(const bde_entry* e) { return e->kind == 1 ? e : e->parent; }

bool IsAncestorOrSelf(const bde_entry* a, const bde_entry* n) {
  for (; n; n = n->parent)
    if (n == a)
      return true;
  return a == nullptr;
}

// Closing marks between e and next: one per level climbed from where the
// next line would land up to the container that holds next.
int MarksBetween(const bde_entry* e, const bde_entry* next) {
  int marks = 0;
  // With v inside B inside A and the next line at the top level, the climb passes B and A and
  // gives 2. Another variable beside v gives 0, since B already holds it. An empty container
  // followed by a sibling gives 1, its own mark.
  for (const bde_entry* level = LevelAfter(e); level && !IsAncestorOrSelf(level, next->parent);
       level = level->parent)
    ++marks;
  return marks;
}

bool PutByte(int b, FILE* f) { return std::fputc(b, f) != EOF; }

// The result points into store or is value itself, so store has to outlive its use. The match is
// on the whole text, case included.
const char* Replacement(const char* value, std::string& store) {
  if (!value)
    return value;
  if (std::strcmp(value, "@NetDirector") == 0) {
    store = bde_net_directory();
    return store.c_str();
  }
  if (std::strcmp(value, "@DataBaseDirec") == 0) {
    store = bde_database_directory();
    return store.c_str();
  }
  return value;
}
} // namespace

std::string bde_net_directory() { return platform::CommonDataFolder().toStdString(); }

std::string bde_database_directory() {
  return platform::JoinPath(platform::CommonDataFolder(), QStringLiteral("db")).toStdString();
}

// The caller releases the result with std::free. Two zero bytes in a row give an empty string, so
// null means failure.
char* bde_fgets(FILE* f) {
  int c = std::fgetc(f);
  if (c != 0) {
    std::printf("Error in bde_fgets(): leading %i expected, %i found\n", 0, c);
    return nullptr;
  }
  char buffer[kBufferSize];
  int used = 0;
  for (;;) {
    c = std::fgetc(f);
    // The test needs c as an int: once narrowed to char, a byte of 255 could be taken for EOF.
    if (c == EOF) {
      std::printf("Error in bde_fgets(): unexpected end of file in string parser\n");
      return nullptr;
    }
    if (used >= kBufferSize - 1) {
      std::printf("Error in bde_fgets(): buffer overflow in string parser\n");
      return nullptr;
    }
    buffer[used++] = static_cast<char>(c);
    if (c == 0)
      break;
  }
  char* out = static_cast<char*>(std::malloc(static_cast<size_t>(used)));
  if (!out) {
    std::printf("Error in bde_fgets(): failed to allocate %i bytes of memory for return string\n",
                used);
    return nullptr;
  }
  std::memcpy(out, buffer, static_cast<size_t>(used));
  return out;
}

bde_entry* bde_new_entry(bde_entry* prev, bde_entry* parent) {
  // Zeroed fields let bde_config_free release an entry at any stage of filling, since free accepts
  // null, and leave kind at 0, which bde_config_write rejects.
  auto* e = static_cast<bde_entry*>(std::calloc(1, sizeof(bde_entry)));
  if (!e) {
    std::printf("Error in bde_new_entry(): failed to allocate %i bytes of memory for linked list "
                "entry\n",
                static_cast<int>(sizeof(bde_entry)));
    return nullptr;
  }
  e->prev = prev;
  e->parent = parent;
  if (prev)
    prev->next = e;
  return e;
}

void bde_config_free(bde_entry* first) {
  while (first) {
    bde_entry* next = first->next;
    std::free(first->name);
    std::free(first->value);
    std::free(first);
    first = next;
  }
}

bde_entry* bde_config_parse(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::printf("Error in bde_config_parse(): cannot open the template %s\n", path);
    return nullptr;
  }
  bde_entry* first = bde_new_entry(nullptr, nullptr);
  // A blank entry is kept linked ahead of the line being read; each line fills it and links a new
  // one. Closing marks thus have an entry whose parent they can move before the next line is
  // known.
  bde_entry* pending = first;
  // The blank entry is on the list too, so freeing from first releases it along with every name
  // and value already stored in an entry.
  auto fail = [&]() -> bde_entry* {
    std::fclose(f);
    bde_config_free(first);
    return nullptr;
  };
  if (!first)
    return fail();
  int c = std::fgetc(f);
  while (c != EOF) {
    if (c != 3) {
      std::printf("Error in bde_config_parse(): unexpected byte at the beginning of line. Expected "
                  "%i, actual value is %i\n",
                  3, c);
      return fail();
    }
    c = std::fgetc(f);
    if (c != 0) {
      std::printf("Error in bde_config_parse(): unexpected second byte at the beginning of line. "
                  "Expected %i, actual value %i\n",
                  0, c);
      return fail();
    }
    const int kind = std::fgetc(f);
    if (kind == 0) {
      char* name = bde_fgets(f);
      if (!name)
        return fail();
      pending->kind = 1;
      pending->name = name;
      c = std::fgetc(f);
      if (c != 1) {
        std::printf("Error in bde_config_parse(): unexpected byte at the end of contrainer name. "
                    "Expected %i, actual value is %i\n",
                    1, c);
        return fail();
      }
      c = std::fgetc(f);
      if (c != 0) {
        std::printf("Error in bde_config_parse(): unexpected second byte after the end of "
                    "contrainer name. Expected %i, actual value is %i\n",
                    0, c);
        return fail();
      }
      // What follows a container starts inside it, until a closing mark moves it out; what follows
      // a variable starts beside it.
      bde_entry* next = bde_new_entry(pending, pending);
      if (!next)
        return fail();
      pending = next;
    } else if (kind == 1) {
      char* name = bde_fgets(f);
      if (!name)
        return fail();
      pending->kind = 2;
      pending->name = name;
      c = std::fgetc(f);
      if (c != 4) {
        std::printf("Error in bde_config_parse(): unexpected byte between variable name and value. "
                    "Expected %i, actual value %i\n",
                    4, c);
        return fail();
      }
      char* value = bde_fgets(f);
      if (!value) {
        std::printf("Error in bde_config_parse(): failed to parse the value of variable\n");
        return fail();
      }
      pending->value = value;
      bde_entry* next = bde_new_entry(pending, pending->parent);
      if (!next)
        return fail();
      pending = next;
    } else {
      std::printf("Error in bde_config_parse(): unexpected byte in main parser loop: %i", kind);
      return fail();
    }
    // Closing marks and stray bytes up to the next line.
    for (c = std::fgetc(f); c != EOF && c != 3; c = std::fgetc(f)) {
      if (c != 2)
        continue;
      // One mark lifts the coming entry by one level: after a variable in B inside A, the first
      // mark makes its parent A and the second makes it null. Marks beyond the top level change
      // nothing.
      if (pending->parent)
        pending->parent = pending->parent->parent;
      c = std::fgetc(f);
      if (c != 0) {
        std::printf("Error in bde_config_parse(): unexpected byte at the end of line. Expected %i, "
                    "actual value is %i\n",
                    0, c);
        return fail();
      }
    }
  }
  // The pending entry holds no line.
  if (pending == first) {
    // A template without a line would otherwise hand back a freed entry.
    std::printf("Error in bde_config_parse(): the template holds no line\n");
    return fail();
  }
  // At least one line was read, so pending has a prev, whose next must be cleared before the blank
  // entry is freed.
  pending->prev->next = nullptr;
  std::free(pending);
  if (std::fclose(f) != 0)
    std::printf("Error in bde_config_parse(): the file was not closed\n");
  return first;
}

bool bde_fputs(const char* text, FILE* f) {
  if (!text) {
    std::printf("Error in bde_fputs(): string pointer is NULL\n");
    return false;
  }
  const size_t n = std::strlen(text);
  return PutByte(0, f) && std::fwrite(text, 1, n, f) == n && PutByte(0, f);
}

int bde_entry_depth(const bde_entry* entry) {
  int depth = 0;
  for (; entry; entry = entry->parent)
    ++depth;
  return depth;
}

bool bde_config_write(bde_entry* first, FILE* f) {
  bool ok = true;
  for (bde_entry* e = first; e; e = e->next) {
    ok = ok && PutByte(3, f) && PutByte(0, f);
    if (e->kind == 1) {
      ok = ok && PutByte(0, f) && bde_fputs(e->name, f) && PutByte(1, f) && PutByte(0, f);
    } else if (e->kind == 2) {
      std::string store;
      ok = ok && PutByte(1, f) && bde_fputs(e->name, f) && PutByte(4, f) &&
           bde_fputs(Replacement(e->value, store), f);
    } else {
      std::printf("Error in bde_config_write(): invalid list entry. Expected %i or %i, actual value "
                  "is %i\n",
                  1, 2, e->kind);
      return false;
    }
    // After the last entry there is no next line to climb to, so the containers still open are all
    // closed: a variable two containers deep gets 2 marks.
    const int marks = e->next ? MarksBetween(e, e->next) : bde_entry_depth(LevelAfter(e));
    for (int i = 0; i < marks; ++i)
      ok = ok && PutByte(2, f) && PutByte(0, f);
    if (!ok)
      return false;
  }
  return ok;
}

bool bde_config_write(bde_entry* first, const char* target) {
  // A rename replaces the target in one step within a single file system, so the temporary file
  // sits beside it; the process id keeps two running copies apart.
  const std::string tmp = std::string(target) + ".tmp-" + std::to_string(::getpid());
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    std::printf("Error in bde_config_write(): cannot open %s for writing\n", tmp.c_str());
    return false;
  }
  bool ok = bde_config_write(first, f);
  // Every byte must be on disk (a full disk fails a write, the flush or
  // the sync): otherwise the file counts as not closed, and the old one stays.
  bool stored = std::fflush(f) == 0 && !std::ferror(f);
  // The sync has to follow the flush, as it covers just what has left the stdio buffer. It stands
  // left of stored so that it runs even after a failed flush.
  stored = ::fsync(::fileno(f)) == 0 && stored;
  if (std::fclose(f) != 0 || !stored) {
    std::printf("Error in bde_config_write(): the file was not closed\n");
    ok = false;
  }
  if (ok && std::rename(tmp.c_str(), target) != 0) {
    std::printf("Error in bde_config_write(): cannot replace %s\n", target);
    ok = false;
  }
  if (!ok)
    std::remove(tmp.c_str());
  return ok;
}

int bde_run(const std::string& templatePath, const std::string& engineFolder) {
  // The engine file's name is matched without regard to case (one file
  // under its several spellings); the new content goes back to that name.
  QDir dir(QString::fromStdString(engineFolder));
  QString found;
  if (dir.exists())
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
      if (name.compare(QLatin1String("IDAPI32.CFG"), Qt::CaseInsensitive) == 0) {
        found = dir.filePath(name);
        break;
      }
  // Without an engine file there is nothing to do, which counts as success. Exit code 1 means the
  // template could not be parsed, 2 that the new file was not put in place.
  if (found.isEmpty())
    return 0;
  bde_entry* list = bde_config_parse(templatePath.c_str());
  if (!list)
    return 1;
  const bool ok = bde_config_write(list, QFile::encodeName(found).constData());
  bde_config_free(list);
  std::fflush(stdout);
  return ok ? 0 : 2;
}
