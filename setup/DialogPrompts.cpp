#include "setup/DialogPrompts.h"

#include "backend/ConnectionStringEntry.h"
#include "setup/AttributeList.h"
#include "setup/DataSourceSettings.h"
#include "setup/LoginDialog.h"
#include "setup/SetupDialog.h"
#include "setup/SetupText.h"

namespace {

// The wizard lists the default port and no encryption as empty values, which in a connection
// string naming a data source would let the source's values come back: spelled out, what the
// user chose holds, in this connect and in the string the application keeps.
std::string answerAsConnectionString(const std::u16string& list) {
  std::string answer;
  for (auto& [key, value] : attributeEntries(list.c_str())) {
    if (value.empty() && key == u"Port") value = decimalText(defaultPort);
    if (value.empty() && key == u"Encryption") value = u"NONE";
    answer += connectionStringEntry(utf8Text(key).c_str(), utf8Text(value)) + ";";
  }
  return answer;
}

}  // namespace

DialogOutcome DialogPrompts::editDataSource(SQLHWND window, const std::string& displayName,
                                   const std::string& dsn, const std::string& connectionString,
                                   SQLUSMALLINT, std::string& attributes) {
  DialogOutcome outcome = DialogOutcome::failed;
  const std::u16string list =
      runSetupDialog(window, utf16Text(displayName), utf16Text(dsn), utf16Text(connectionString),
                     SetupDialog::promptMode, outcome);
  if (outcome == DialogOutcome::confirmed) attributes = answerAsConnectionString(list);
  return outcome;
}

DialogOutcome DialogPrompts::askLogin(SQLHWND window, const std::string& connectionString,
                                      std::string& user, std::string& password) {
  return runLoginDialog(window, connectionString, user, password);
}
