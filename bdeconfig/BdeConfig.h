#pragma once
// The database engine's binary configuration file: a list of container and
// variable lines with closing marks between them.
#include <cstdio>
#include <string>

struct bde_entry {
  int kind;         // 1 container, 2 variable
  char* name;
  char* value;      // null for containers
  bde_entry* next;
  bde_entry* prev;
  bde_entry* parent;
};

// Reads one 00-framed string at the file position; null (and a message) on
// failure.
char* bde_fgets(FILE* f);
// A zeroed entry linked after prev, inside parent.
bde_entry* bde_new_entry(bde_entry* prev, bde_entry* parent);
// The list of the file at path, or null on any failure.
bde_entry* bde_config_parse(const char* path);
// Writes 00, text, 00; returns false when nothing or not all could be written.
bool bde_fputs(const char* text, FILE* f);
// Writes the list to an open file with the placeholders replaced; false on
// any failure.
bool bde_config_write(bde_entry* first, FILE* f);
// Writes the list to target through a temporary file renamed into place,
// so that a failed write leaves the old file as it was.
bool bde_config_write(bde_entry* first, const char* target);
int bde_entry_depth(const bde_entry* entry);
// Frees a list made by bde_config_parse.
void bde_config_free(bde_entry* first);

// The texts written for the two placeholders: the data folder and its db
// folder.
std::string bde_net_directory();
std::string bde_database_directory();

// The tool's steps: template in programFolder, engine file found in
// engineFolder. Returns the exit code.
int bde_run(const std::string& templatePath, const std::string& engineFolder);
