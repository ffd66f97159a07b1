#pragma once

#include <QQuickItem>
#include <QString>

namespace velotta::test {

// The item named name at or below root in the visual tree (which also holds a list's delegates), or
// nullptr.
inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root || root->objectName() == name) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace velotta::test
