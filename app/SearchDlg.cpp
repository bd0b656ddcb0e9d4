/*
 * A name dialog for searching whose answer is the typed text, untrimmed.
 */
#include "SearchDlg.h"

#include <QLineEdit>

TSearchDlg::TSearchDlg(QWidget* Parent) : TNameQueryDlg("Search name", "Name to search:", Parent) {}

QString TSearchDlg::GetSearchName() const {
    return EName->text();
}
