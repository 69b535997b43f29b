// Field access to the password file's records through the engine, with
// buffers sized from each field's width.
#ifndef KOVA_KEYWARD_USER_RECORD_H
#define KOVA_KEYWARD_USER_RECORD_H

#include "table/table.h"

#include <cstdint>
#include <string>

// Records in the table, counting a pending new one; -1 on failure.
int32_t record_count(TableHandle table);

// The current record is not marked deleted (its first byte is 0).
bool record_is_live(TableHandle table);

// Marks the current record deleted: its first byte becomes 1.
int mark_deleted(TableHandle table);

// A string field's text (up to its NUL), through table_get_field.
int get_text(TableHandle table, const char* field, std::string& text);
// Stores a text (cut by the engine to the field's width minus one).
int put_text(TableHandle table, const char* field, const char* text);

// "READ" / "WRITE" codes of the current record; storing them changes the
// field's first two bytes only.
int get_codes(TableHandle table, const char* field, uint16_t& codes);
int put_codes(TableHandle table, const char* field, uint16_t codes);

// Makes the first live record whose "U" equals `name` exactly current.
// 0 found, 1 none, -1 engine failure.
int find_user(TableHandle table, const char* name);

#endif
