#pragma once

#include <QObject>
#include <QString>

// A modal file dialog that remembers the name last chosen and offers it the
// next time. Execute returns true when the user confirmed, with FileName
// holding the chosen full path.
class TFileDialog : public QObject {
    Q_OBJECT
public:
    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& filter) { filter_ = filter; }
    const QString& FileName() const { return fileName_; }
    // The filter entry shown when the choice was confirmed, from 1.
    int FilterIndex() const { return filterIndex_; }
    void SetFileName(const QString& name) { fileName_ = name; }

    bool Execute();

protected:
    enum class Kind { Open, Save };
    TFileDialog(Kind kind, QObject* owner);

private:
    Kind kind_;
    QString filter_;
    QString fileName_;
    int filterIndex_ = 1;
};

class TOpenDialog : public TFileDialog {
    Q_OBJECT
public:
    explicit TOpenDialog(QObject* owner = nullptr) : TFileDialog(Kind::Open, owner) {}
};

class TSaveDialog : public TFileDialog {
    Q_OBJECT
public:
    explicit TSaveDialog(QObject* owner = nullptr) : TFileDialog(Kind::Save, owner) {}
};
