// The resource database and the program's names in it.  read_resources
// builds it once, at start-up, from what XGetDefault merges: the server's
// RESOURCE_MANAGER property (or ~/.Xdefaults), then the file XENVIRONMENT
// names (else ~/.Xdefaults-HOST) on top.  program_resource looks every
// resource up by instance and by the class "Abacor", so that "abacor.Scale",
// "Abacor*Scale" and "*Scale" all reach it and the instance form wins.
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common.h"
#include "x11/layer.h"
#include "x11/window.h"

namespace abacor {

namespace xlayer {

namespace {

constexpr char DEFAULT_INSTANCE[] = "abacor";

struct Resources {
  XrmDatabase database;      // both sources merged; null when neither has anything
  char instance[TEXT_SIZE];  // the program's instance name, as a resource name component
  XrmDatabase named;         // the entries that name the program first; made on first use
  bool named_made;           // named has been made (it may still be null)
};

Resources resources = {};

// A resource file's text, as far as the bound of every file the program
// reads; read once at start-up.
char file_text[MAX_FILE_BYTES + 1];

// A file of the user's, read by the program's own opener and handed to Xrm
// as text: Xlib's own reader would wait on a FIFO's open and read a huge
// file whole.  A missing file, or one that is no regular file, adds nothing.
void merge_file(const char* path) {
  if (read_regular_file(path, file_text, sizeof file_text) < 0) {
    return;
  }
  XrmDatabase file = XrmGetStringDatabase(file_text);
  if (file != nullptr) {
    XrmMergeDatabases(file, &resources.database);
  }
}

// path = HOME + tail (+ suffix), bounded.
void home_path(char (&path)[TEXT_SIZE * 2], const char* tail, const char* suffix) {
  const char* home = std::getenv("HOME");
  std::snprintf(path, sizeof path, "%s%s%s", home != nullptr ? home : "", tail, suffix);
}

// Keeps in resources.named an entry of the database whose first component
// is the program's instance or class ("abacor*background",
// "Abacor.display.foreground"), and leaves out "*background".  The
// parameters' types are those XrmEnumerateDatabase calls with.
Bool keep_if_named(XrmDatabase* /*database*/, XrmBindingList bindings, XrmQuarkList quarks,
                   XrmRepresentation* type,  // NOLINT(readability-non-const-parameter)
                   XrmValue* value, XPointer /*closure*/) {
  const XrmQuark first = quarks[0];
  if (first != NULLQUARK &&
      (first == XrmStringToQuark(resources.instance) || first == XrmStringToQuark(CLASS_NAME))) {
    XrmQPutResource(&resources.named, bindings, quarks, *type, value);
  }
  return False;
}

}  // namespace

void instance_name(char (&name)[TEXT_SIZE]) {
  const char* chosen = std::getenv("RESOURCE_NAME");
  if (chosen == nullptr || chosen[0] == '\0') {
    const char* slash = std::strrchr(program_name, '/');
    chosen = slash != nullptr ? slash + 1 : program_name;
  }
  copy_text(name, chosen[0] != '\0' ? chosen : DEFAULT_INSTANCE);
}

void read_resources() {
  XrmInitialize();
  const char* server = XResourceManagerString(connection.display);
  char path[TEXT_SIZE * 2];
  if (server != nullptr) {
    resources.database = XrmGetStringDatabase(server);
  } else {
    home_path(path, "/.Xdefaults", "");
    merge_file(path);
  }
  const char* environment = std::getenv("XENVIRONMENT");
  if (environment != nullptr) {
    merge_file(environment);
  } else {
    // A name cut to the buffer need not be terminated.
    char host[TEXT_SIZE] = {};
    gethostname(host, sizeof host - 1);
    home_path(path, "/.Xdefaults-", host);
    merge_file(path);
  }
  // A dot or a star in the name would split it into several components
  // of a resource name, so that nothing could match it.
  instance_name(resources.instance);
  for (char* p = resources.instance; *p != '\0'; ++p) {
    if (*p == '.' || *p == '*' || *p == '?' || *p == ' ') {
      *p = '_';
    }
  }
  decimal_comma = resource_on("DecimalComma");
}

const char* shared_resource(const char* name, const char* class_name) {
  if (resources.database == nullptr) {
    return nullptr;
  }
  char* type = nullptr;
  XrmValue value = {};
  if (XrmGetResource(resources.database, name, class_name, &type, &value) == False) {
    return nullptr;
  }
  return value.addr;
}

const char* program_named_resource(const char* name) {
  if (!resources.named_made) {
    resources.named_made = true;
    if (resources.database != nullptr) {
      XrmName no_prefix[] = {NULLQUARK};
      XrmClass no_class[] = {NULLQUARK};
      XrmEnumerateDatabase(resources.database, no_prefix, no_class, XrmEnumAllLevels, keep_if_named,
                           nullptr);
    }
  }
  if (resources.named == nullptr) {
    return nullptr;
  }
  char full_name[TEXT_SIZE * 2];
  char full_class[TEXT_SIZE];
  std::snprintf(full_name, sizeof full_name, "%s.%s", resources.instance, name);
  std::snprintf(full_class, sizeof full_class, "%s.%s", CLASS_NAME, name);
  char* type = nullptr;
  XrmValue value = {};
  if (XrmGetResource(resources.named, full_name, full_class, &type, &value) == False) {
    return nullptr;
  }
  return value.addr;
}

const char* program_resource(const char* name) {
  char full_name[TEXT_SIZE * 2];
  char full_class[TEXT_SIZE];
  std::snprintf(full_name, sizeof full_name, "%s.%s", resources.instance, name);
  std::snprintf(full_class, sizeof full_class, "%s.%s", CLASS_NAME, name);
  return shared_resource(full_name, full_class);
}

bool value_on(const char* value) {
  // The values that Xt's boolean resources take for on; anything else
  // (off, false, no, 0) is off.
  return value != nullptr && (strcasecmp(value, "on") == 0 || strcasecmp(value, "true") == 0 ||
                              strcasecmp(value, "yes") == 0 || std::strcmp(value, "1") == 0);
}

}  // namespace xlayer

bool resource_on(const char* name) { return xlayer::value_on(xlayer::program_resource(name)); }

}  // namespace abacor
