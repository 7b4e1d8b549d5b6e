#pragma once
// Building the shipped metadata from a reference database (a developer build's "Build Metadata"):
// TableMetaData and IndexMetaData written into the data folder from the tables, fields and index
// tags the open gigwright.db holds.

namespace gw {

class dbcmaint;

// Writes IndexMetaData from the database's index tags. False when an error occurred.
bool buildindexmetadata(dbcmaint& maint);
// Writes TableMetaData from the database's tables. Kinds the database cannot tell apart (a flag
// from a whole number, a date from a text of ten) and the comments are taken from the
// TableMetaData already there where it names the field.
void buildtablemetadata(dbcmaint& maint);

} // namespace gw
