<?xml version="1.0" encoding="UTF-8"?>
<!--
  GPX 1.0.1 to GPX 1.0. Runs over every GPX file before it is read: elements of the
  GPX 1.0.1 namespace move to the GPX 1.0 namespace and a root version "1.0.1" becomes
  "1.0". Everything else, GPX 1.0 and GPX 1.1 documents included, is copied unchanged.
-->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:gpx101="http://www.topografix.com/GPX/1/0/1">
  <xsl:output method="xml" encoding="UTF-8"/>

  <xsl:template match="@*|node()">
    <xsl:copy>
      <xsl:apply-templates select="@*|node()"/>
    </xsl:copy>
  </xsl:template>

  <xsl:template match="gpx101:*">
    <xsl:element name="{local-name()}" namespace="http://www.topografix.com/GPX/1/0">
      <xsl:apply-templates select="@*|node()"/>
    </xsl:element>
  </xsl:template>

  <xsl:template match="/*/@version[. = '1.0.1']">
    <xsl:attribute name="version">1.0</xsl:attribute>
  </xsl:template>
</xsl:stylesheet>
