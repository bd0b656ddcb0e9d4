#pragma once
// The object browser's question for a name to search.
#include "NameQueryDlg.h"

class TSearchDlg : public TNameQueryDlg {
    Q_OBJECT
  public:
    explicit TSearchDlg(QWidget* Parent = nullptr);
    // The text exactly as typed.
    QString GetSearchName() const;
};
