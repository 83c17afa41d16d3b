#pragma once

#include <functional>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>

class QTranslator;

namespace Velnor::Fennory
{
	/** Page texts in the languages that the clients ask for.
	 *
	 * Translators are loaded on demand and cached per worker thread and locale key; the
	 * cache is dropped every hour.
	 */
	class TrManager : public QObject
	{
		Q_OBJECT
	public:
		/** Loads the translator of a locale key, or gives null. */
		using Loader_f = std::function<QTranslator* (QString)>;
	private:
		QMutex Lock_;
		QMap<Qt::HANDLE, QMap<QString, QTranslator*>> Translators_;
		const Loader_f Loader_;
	public:
		explicit TrManager (QObject *parent = nullptr);
		explicit TrManager (Loader_f loader, QObject *parent = nullptr);
		~TrManager () override;

		/** Misses kept per worker thread: a client can send any number of distinct keys. */
		static constexpr int MaxCachedMisses = 32;

		QString Translate (const QStringList& locales, const char *context, const char *source);

		/** The locale key under which a locale's translator is cached. */
		static QString GetKey (const QString& locale);

		/** Whether a key is shaped as a language code; no other key is looked up. */
		static bool IsLanguageKey (const QString& key);

		/** The translators and misses cached for all threads. */
		int GetCachedCount ();
	public slots:
		void purge ();
	};
}
