/*
 * Builds a tree that shows an SSL error with the certificate it concerns. The error text is at the
 * root, the certificate's data follow as rows of label and value, and issuer and subject get a
 * group each. Each row is created with its parent, which attaches it and takes ownership, so
 * deleting the root frees the whole tree.
 */
#include "sslerror2treeitem.h"
#include <QDateTime>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QTreeWidgetItem>

namespace Velnor::Util
{
	namespace
	{
		void AddInfoFields (QTreeWidgetItem *group, const QSslCertificate& cert, bool issuer)
		{
			const QList<QPair<QString, QSslCertificate::SubjectInfo>> fields
			{
				{ QObject::tr ("Organization:"), QSslCertificate::Organization },
				{ QObject::tr ("Common name:"), QSslCertificate::CommonName },
				{ QObject::tr ("Locality:"), QSslCertificate::LocalityName },
				{ QObject::tr ("Organizational unit name:"), QSslCertificate::OrganizationalUnitName },
				{ QObject::tr ("Country name:"), QSslCertificate::CountryName },
				{ QObject::tr ("State or province name:"), QSslCertificate::StateOrProvinceName }
			};
			for (const auto& [label, field] : fields)
			{
				// A certificate may hold a field several times, so Qt returns a list: the units
				// "A" and "B" show as "A; B". A field without a value gets no row.
				const auto& value = (issuer ? cert.issuerInfo (field) : cert.subjectInfo (field)).join ("; ");
				if (!value.isEmpty ())
					new QTreeWidgetItem { group, { label, value } };
			}
		}
	}

	QTreeWidgetItem* SslError2TreeItem (const QSslError& error)
	{
		const auto root = new QTreeWidgetItem { QStringList { "Error:", error.errorString () } };

		const auto& cert = error.certificate ();
		// A null certificate has no data to show, so one placeholder row takes their place.
		if (cert.isNull ())
		{
			new QTreeWidgetItem { root,
					{ QObject::tr ("Certificate"), QObject::tr ("(No certificate available for this error)") } };
			return root;
		}

		new QTreeWidgetItem { root,
				{ QObject::tr ("Valid:"), cert.isBlacklisted () ? QObject::tr ("no") : QObject::tr ("yes") } };
		new QTreeWidgetItem { root, { QObject::tr ("Effective date:"), cert.effectiveDate ().toString () } };
		new QTreeWidgetItem { root, { QObject::tr ("Expiry date:"), cert.expiryDate ().toString () } };
		new QTreeWidgetItem { root, { QObject::tr ("Version:"), QString::fromUtf8 (cert.version ()) } };
		new QTreeWidgetItem { root, { QObject::tr ("Serial number:"), QString::fromUtf8 (cert.serialNumber ()) } };
		// The digest is raw bytes; in hex the 16 bytes of MD5 become 32 digits.
		new QTreeWidgetItem { root,
				{ QObject::tr ("MD5 digest:"), QString::fromLatin1 (cert.digest (QCryptographicHash::Md5).toHex ()) } };
		new QTreeWidgetItem { root,
				{ QObject::tr ("SHA1 digest:"), QString::fromLatin1 (cert.digest (QCryptographicHash::Sha1).toHex ()) } };

		// The group heading stays even when none of its fields has a value.
		AddInfoFields (new QTreeWidgetItem { root, { QObject::tr ("Issuer info") } }, cert, true);
		AddInfoFields (new QTreeWidgetItem { root, { QObject::tr ("Subject info") } }, cert, false);
		return root;
	}
}
