<?xml version="1.0" encoding="UTF-8"?>
<!--
  KML 2.0, 2.1 or 2.2 to KML 2.2: every element of one of the KML 2.x namespaces moves into
  the KML 2.2 namespace of the OGC standard, and the network link's "Url" of KML 2.0 and
  2.1 becomes "Link". Everything else is copied as it stands.
-->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8"/>

  <xsl:variable name="kml22" select="'http://www.opengis.net/kml/2.2'"/>

  <xsl:template match="*[namespace-uri() = 'http://www.opengis.net/kml/2.2'
                         or namespace-uri() = 'http://earth.google.com/kml/2.2'
                         or namespace-uri() = 'http://earth.google.com/kml/2.1'
                         or namespace-uri() = 'http://earth.google.com/kml/2.0']">
    <xsl:variable name="name">
      <xsl:choose>
        <xsl:when test="local-name() = 'Url'">Link</xsl:when>
        <xsl:otherwise><xsl:value-of select="local-name()"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:element name="{$name}" namespace="{$kml22}">
      <xsl:apply-templates select="@*|node()"/>
    </xsl:element>
  </xsl:template>

  <xsl:template match="@*|node()">
    <xsl:copy>
      <xsl:apply-templates select="@*|node()"/>
    </xsl:copy>
  </xsl:template>
</xsl:stylesheet>
