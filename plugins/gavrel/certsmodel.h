#pragma once

#include <vector>
#include <QAbstractItemModel>
#include <QSslCertificate>

namespace Velnor::Gavrel
{
	/** Certificates grouped under their issuer's organisation (or common name), the
	 * groups in the locale's case-insensitive order. Blacklisted certificates are
	 * drawn in the disabled text colour.
	 */
	class CertsModel : public QAbstractItemModel
	{
		Q_OBJECT

		struct Group
		{
			// Names the group in its children's indexes: rows move, the id stays.
			quintptr Id_;
			QString Name_;
			QList<QSslCertificate> Certs_;
		};

		std::vector<Group> Groups_;
		QList<QSslCertificate> Blacklist_;
		quintptr NextGroupId_ = 0;
	public:
		enum Roles
		{
			CertificateRole = Qt::UserRole + 1
		};

		explicit CertsModel (QObject *parent = nullptr);

		QModelIndex index (int row, int column, const QModelIndex& parent = {}) const override;
		QModelIndex parent (const QModelIndex& index) const override;
		int rowCount (const QModelIndex& parent = {}) const override;
		int columnCount (const QModelIndex& parent = {}) const override;
		QVariant data (const QModelIndex& index, int role = Qt::DisplayRole) const override;

		void ResetCerts (const QList<QSslCertificate>& certs);
		void AddCert (const QSslCertificate& cert);
		void RemoveCert (const QSslCertificate& cert);
		void SetBlacklisted (const QSslCertificate& cert, bool blacklisted);
	private:
		int FindGroupRow (quintptr id) const;
		// The row of the certificate's group if it exists, else where to insert it.
		std::pair<int, bool> LocateGroup (const QSslCertificate& cert) const;
		Group& GetOrInsertGroup (const QSslCertificate& cert, bool announce);
		QModelIndex FindCertIndex (const QSslCertificate& cert) const;
	};

	/** The certificate's HTML tooltip; every value in it is escaped. */
	QString MakeTooltip (const QSslCertificate& cert);

	/** The name of the group a certificate belongs to. */
	QString GetIssuerName (const QSslCertificate& cert);
}
