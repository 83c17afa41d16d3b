/*
 * Presents an ordered list of locale entries through Qt's item-model interface, so that a view can
 * show and edit it. SetLocales and GetLocales pass the list as a whole, while removing and moving
 * name one entry by its model index.
 */
#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <util/network/localeentry.h>

namespace Velnor::Skelvin
{
	/** The editable list of locales: language, country, quality and the tag (read only). */
	class LocalesModel : public QAbstractItemModel
	{
		LocaleEntries_t Locales_;
		/* Const, so the titles can be set only while the model is constructed. */
		const QStringList Headers_;
	public:
		/** The role that holds the row's LocaleEntry. */
		static constexpr int EntryRole = Qt::UserRole + 1;

		explicit LocalesModel (QObject *parent = nullptr);

		QModelIndex index (int row, int column, const QModelIndex& parent = {}) const override;
		QModelIndex parent (const QModelIndex&) const override;
		int rowCount (const QModelIndex& parent = {}) const override;
		int columnCount (const QModelIndex& parent = {}) const override;
		QVariant data (const QModelIndex&, int role) const override;
		bool setData (const QModelIndex&, const QVariant&, int role) override;
		QVariant headerData (int section, Qt::Orientation, int role) const override;
		Qt::ItemFlags flags (const QModelIndex&) const override;

		const LocaleEntries_t& GetLocales () const;
		void SetLocales (const LocaleEntries_t&);
		void AddLocale (const LocaleEntry&);

		void Remove (const QModelIndex&);
		void MoveUp (const QModelIndex&);
		void MoveDown (const QModelIndex&);
	private:
		/* Takes plain row numbers, unlike the public moves. */
		void MoveRow (int from, int to);
	};
}
