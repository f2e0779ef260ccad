/*
 * Finds the settings that apply to a file and keeps them, so that each project is read once until
 * clear(). for_file turns a path into a key folder, looks for it among the held entries and calls
 * read() only when there is none. read() stores a new entry, then fills it in steps: the config,
 * its options through read_options, the accepted lists and, when the project calls for one, a
 * lexicon. The entries belong to Projects, so pointers from for_file are invalid after clear().
 */
#include "spellcheck_lsp/project_settings.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "base/heap_object.h"
#include "spellcheck_list/accepted_lists.h"
#include "spellcheck_list/work_tree.h"
#include "spellcheck_lsp/owned_text.h"

namespace {

// Whether the files `a` and `b` are one: the same name, or the same path
// once their links are resolved.
bool same_file(const char* a, const char* b) {
  if (std::strcmp(a, b) == 0) return true;
  char* real_a = realpath(a, nullptr);
  char* real_b = realpath(b, nullptr);
  // realpath gives null for a name it cannot resolve, and then the files count as different.
  const bool same = real_a != nullptr && real_b != nullptr &&
                    std::strcmp(real_a, real_b) == 0;
  std::free(real_a);
  std::free(real_b);
  return same;
}

// Reads the options of `project->config` into project->options; false,
// told, when one is not an option of spellcheck-list's.
bool read_options(ProjectSettings* project, ServerOutput& output) {
  const int count = project->config.option_count();
  // One more than the options, so that the arrays are never of size zero and a null can only mean
  // short memory. argv gets another slot for its ending null: 3 options make 5 slots, with the
  // program's name first.
  const std::size_t room = static_cast<std::size_t>(count) + 1;
  char** argv = static_cast<char**>(std::calloc(room + 1, sizeof(char*)));
  project->names =
      static_cast<const char**>(std::calloc(room, sizeof(const char*)));
  project->globs = static_cast<NameGlob*>(std::calloc(room, sizeof(NameGlob)));
  if (argv == nullptr || project->names == nullptr ||
      project->globs == nullptr) {
    std::free(argv);
    output.log("memory short: %s is not read", project->config.path());
    return false;
  }
  static char program[] = "spellcheck-lsp";
  argv[0] = program;
  for (int i = 0; i < count; ++i) argv[i + 1] = project->config.option(i);
  OptionError error;
  const bool read =
      parse_list_options(count + 1, argv, project->names, project->globs,
                         &project->options, &error);
  // Only the array is freed; the strings in it came from the config. names and globs stay with the
  // project until its destructor.
  std::free(argv);
  if (!read) {
    output.log("%s: an option that is not spellcheck-list's: not read",
               project->config.path());
    // Parsing may have stopped partway, so options already set are put back to the defaults.
    project->options = ListOptions{};
  }
  return read;
}

}  // namespace

ProjectSettings::~ProjectSettings() {
  delete_on_heap(lexicon);
  std::free(names);
  std::free(globs);
  std::free(top);
}

std::string_view project_mode(const ProjectSettings& project,
                              std::string_view path) {
  // A mode set for the whole project wins over one chosen by the file's name.
  const std::string_view mode = project.options.mode;
  return mode.empty() ? mode_for_name(project.options, path) : mode;
}

ProjectSettings* Projects::for_file(const char* path, const Settings& settings,
                                    ServerOutput& output) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return nullptr;
  const std::size_t size = static_cast<std::size_t>(slash - path);
  char* folder = copy_string(std::string_view(path, size == 0 ? 1 : size));
  if (folder == nullptr) {
    output.log("memory short: the settings of %s are not read", path);
    return nullptr;
  }
  bool no_memory = false;
  char* top = find_work_tree_top(folder, &no_memory);
  // Files in one work tree share the entry of its top; outside a work tree each folder has its
  // own.
  const char* key = top != nullptr ? top : folder;
  ProjectSettings* project = nullptr;
  for (std::size_t i = 0; i < size_ && project == nullptr; ++i) {
    if (std::strcmp(items_[i]->top, key) == 0) project = items_[i];
  }
  if (project == nullptr) project = read(key, settings, output);
  // Both can go now, as read() made its own copy of the key.
  std::free(top);
  std::free(folder);
  return project;
}

ProjectSettings* Projects::read(const char* folder, const Settings& settings,
                                ServerOutput& output) {
  // Room is made first, so that once the project exists, storing it cannot fail.
  if (size_ == capacity_) {
    const std::size_t capacity = capacity_ == 0 ? 8 : 2 * capacity_;
    auto** grown = static_cast<ProjectSettings**>(
        std::realloc(items_, capacity * sizeof *items_));
    if (grown == nullptr) return nullptr;
    items_ = grown;
    capacity_ = capacity;
  }
  auto* project = new_on_heap<ProjectSettings>();
  if (project == nullptr || (project->top = copy_string(folder)) == nullptr) {
    delete_on_heap(project);
    output.log("memory short: the settings of %s are not read", folder);
    return nullptr;
  }
  // Stored before anything is read, so a config that fails is told once and its entry, with
  // default options, serves later files of the folder.
  items_[size_++] = project;
  if (const int error = project->config.read_for(folder); error != 0) {
    output.log("%s: %s", project->config.path(), std::strerror(error));
    return project;
  }
  if (project->config.option_count() == 0 || !read_options(project, output)) {
    return project;
  }
  const ListOptions& options = project->options;
  for (int i = 0; i < options.accept_count; ++i) {
    // A list that cannot be read is told and left out.
    load_accepted_list(options.accept_lists[i], false, false,
                       &project->accepted, output.log_stream());
  }
  // The client's dictionary comes after the project's, as the command line
  // after .spellcheckrc.
  if (options.dict != nullptr && settings.dictionary == nullptr &&
      !same_file(options.dict, find_dictionary(nullptr))) {
    project->lexicon =
        load_lexicon(options.dict, settings.accept, settings.accept_count,
                     settings.strict, output.log_stream());
  }
  return project;
}

void Projects::clear() {
  for (std::size_t i = 0; i < size_; ++i) delete_on_heap(items_[i]);
  std::free(items_);
  // Reset to the empty state, so for_file can be called again and reads each project afresh.
  items_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}
