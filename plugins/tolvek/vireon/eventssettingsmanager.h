#pragma once

#include <QColor>
#include <QMap>
#include <QModelIndexList>
#include <QObject>
#include <QVariantList>

class QAbstractItemModel;
class QStandardItemModel;

namespace Velnor::Tolvek::Vireon
{
	class XmlSettingsManager;

	/** The table of event kinds that get an activity icon: their colours and
	 * whether each is switched on. The settings page's data view shows the model
	 * and sends its add, modify and remove requests here by name; the table is
	 * kept in the array "Events" of the plug-in's store.
	 */
	class EventsSettingsManager : public QObject
	{
		Q_OBJECT

		XmlSettingsManager& Settings_;
		QStandardItemModel * const Model_;
		QMap<QString, QColor> EnabledEvents_;
	public:
		/** The event-type ID of a row, on its first column. */
		static constexpr int EventIdRole = Qt::UserRole + 1;

		explicit EventsSettingsManager (XmlSettingsManager& settings, QObject *parent = nullptr);

		QAbstractItemModel* GetModel () const;

		/** Event-type ID to colour of every switched-on row. */
		QMap<QString, QColor> GetEnabledEvents () const;

		/** The kinds a new row may name, in the order offered. */
		static const QStringList& GetOfferedEvents ();
	private:
		void AppendRow (const QString& eventId, const QColor& colour, bool enabled);
		void LoadSettings ();
		void LoadDefaults ();
		void RebuildEnabledEvents ();
		void UpdateEventChoices ();
	public slots:
		void addRequested (const QString& property, const QVariantList& values);
		void modifyRequested (const QString& property, int row, const QVariantList& values);
		void removeRequested (const QString& property, const QModelIndexList& indexes);
	private slots:
		void saveSettings ();
		void handleItemChanged ();
	signals:
		void eventsSettingsChanged ();
	};
}
