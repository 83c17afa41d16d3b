#pragma once

#include <QStandardItemModel>

class QSettings;

namespace Velnor::Gavrel
{
	/** The remembered SSL decisions of a settings group, one row an address: the
	 * address as the user reads it, and "allow" or "deny".
	 */
	class ExceptionsModel : public QStandardItemModel
	{
		Q_OBJECT

		QSettings& Settings_;
	public:
		enum Roles
		{
			// The decision on column 1, the settings key on column 0.
			StateRole = Qt::UserRole + 1,
			KeyRole
		};

		ExceptionsModel (QSettings& settings, QObject *parent = nullptr);

		void Populate ();
		void ToggleState (const QModelIndex& index);
		/** Forgets the decisions of the rows (indexes of any column). */
		void RemoveRows (QList<QModelIndex> indexes);
	private:
		static QString StateText (bool allowed);
	};
}
