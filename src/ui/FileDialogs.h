#pragma once
// The seam through which the program asks for a file name to save to. The
// program uses QFileDialog; tests queue the names a user would pick.
#include <deque>
#include <optional>
#include <string>

class QWidget;

namespace fabrello::ui {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // A file name to save to, or nullopt when the user cancels. 'filter' is in
    // Qt's form, e.g. "CSV (MS-DOS) (*.csv)".
    virtual std::optional<std::string> Save_File_Name(QWidget* parent, const std::string& caption,
                                                      const std::string& folder,
                                                      const std::string& filter) = 0;
    // An existing file to read, or nullopt when the user cancels.
    virtual std::optional<std::string> Open_File_Name(QWidget* parent, const std::string& caption,
                                                      const std::string& folder,
                                                      const std::string& filter) = 0;
};

class QtFileDialogs : public FileDialogs {
public:
    std::optional<std::string> Save_File_Name(QWidget* parent, const std::string& caption,
                                              const std::string& folder,
                                              const std::string& filter) override;
    std::optional<std::string> Open_File_Name(QWidget* parent, const std::string& caption,
                                              const std::string& folder,
                                              const std::string& filter) override;
};

class ScriptedFileDialogs : public FileDialogs {
public:
    std::deque<std::optional<std::string>> names;
    int asked = 0;
    std::optional<std::string> Save_File_Name(QWidget*, const std::string&, const std::string&,
                                              const std::string&) override
    {
        ++asked;
        if (names.empty())
            return std::nullopt;
        auto n = names.front();
        names.pop_front();
        return n;
    }
    // The files a user would open, in order; nullopt when none is queued.
    std::deque<std::optional<std::string>> openNames;
    int opened = 0;
    std::optional<std::string> Open_File_Name(QWidget*, const std::string&, const std::string&,
                                              const std::string&) override
    {
        ++opened;
        if (openNames.empty())
            return std::nullopt;
        auto n = openNames.front();
        openNames.pop_front();
        return n;
    }
};

} // namespace fabrello::ui
