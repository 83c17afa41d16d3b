#pragma once

#include <QAbstractListModel>
#include <interfaces/core/itagsmanager.h>
#include <util/tags/tagregistry.h>

namespace Velnor::TestSupport
{
	/** An in-memory tags dictionary on the core's registry (Util::TagRegistry);
	 * tests can plant tags, also two of one name.
	 */
	class FakeTagsManager : public QAbstractListModel
						  , public ITagsManager
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::ITagsManager)

		Util::TagRegistry Tags_;
	public:
		explicit FakeTagsManager (QObject *parent = nullptr);

		/** Adds a tag of that name, whether or not one exists; returns its id. */
		QString Plant (const QString& name);

		QString GetID (const QString& name) override;
		QString GetTag (const QString& id) const override;
		QStringList GetAllTags () const override;
		QStringList Split (const QString& text) const override;
		QStringList SplitToIDs (const QString& text) override;
		QString Join (const QStringList& names) const override;
		QString JoinIDs (const QStringList& ids) const override;
		QAbstractItemModel* GetModel () override;
		QObject* GetQObject () override;

		int rowCount (const QModelIndex& parent = {}) const override;
		QVariant data (const QModelIndex& index, int role) const override;
	signals:
		void tagsUpdated (const QStringList& names);
	};
}
