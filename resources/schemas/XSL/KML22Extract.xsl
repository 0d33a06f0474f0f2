<?xml version="1.0" encoding="UTF-8"?>
<!--
  Reduces a KML 2.2 document to what the program reads of it: the documents (with their
  names), the ground overlays (with the elements the program keeps, in the order of the
  standard) and the network links (with their names and links). Documents, overlays and
  links found at any depth become children of one "kml" root, in document order; a root
  that is itself a ground overlay or a network link stays the root. A document whose root
  is not KML 2.2 becomes an empty Atom author element, which the reader sets aside.
-->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:k="http://www.opengis.net/kml/2.2"
    xmlns="http://www.opengis.net/kml/2.2"
    exclude-result-prefixes="k">
  <xsl:output method="xml" encoding="UTF-8"/>

  <xsl:template match="/">
    <xsl:choose>
      <xsl:when test="k:GroundOverlay"><xsl:apply-templates select="k:GroundOverlay" mode="overlay"/></xsl:when>
      <xsl:when test="k:NetworkLink"><xsl:apply-templates select="k:NetworkLink" mode="link"/></xsl:when>
      <xsl:when test="k:*"><kml><xsl:apply-templates select="*" mode="flatten"/></kml></xsl:when>
      <xsl:otherwise><author xmlns="http://www.w3.org/2005/Atom"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Walking the tree: documents, overlays and links come out one after the other. -->
  <xsl:template match="k:Document" mode="flatten">
    <Document><xsl:apply-templates select="k:name[1]" mode="text"/></Document>
    <xsl:apply-templates select="*" mode="flatten"/>
  </xsl:template>
  <xsl:template match="k:GroundOverlay" mode="flatten">
    <xsl:apply-templates select="." mode="overlay"/>
  </xsl:template>
  <xsl:template match="k:NetworkLink" mode="flatten">
    <xsl:apply-templates select="." mode="link"/>
  </xsl:template>
  <xsl:template match="*" mode="flatten">
    <xsl:apply-templates select="*" mode="flatten"/>
  </xsl:template>

  <!-- An element of text: its text only, without attributes. -->
  <xsl:template match="*" mode="text">
    <xsl:element name="{local-name()}"><xsl:value-of select="."/></xsl:element>
  </xsl:template>

  <xsl:template match="k:GroundOverlay" mode="overlay">
    <GroundOverlay>
      <xsl:apply-templates select="k:name[1]" mode="text"/>
      <xsl:apply-templates select="k:visibility[1]" mode="text"/>
      <xsl:apply-templates select="k:open[1]" mode="text"/>
      <xsl:apply-templates select="k:address[1]" mode="text"/>
      <xsl:apply-templates select="k:phoneNumber[1]" mode="text"/>
      <xsl:apply-templates select="k:Snippet[1]" mode="text"/>
      <xsl:apply-templates select="k:description[1]" mode="text"/>
      <xsl:apply-templates select="k:styleUrl[1]" mode="text"/>
      <xsl:apply-templates select="k:drawOrder[1]" mode="text"/>
      <xsl:for-each select="k:Icon[1]">
        <Icon>
          <xsl:apply-templates select="k:href[1]" mode="text"/>
          <xsl:apply-templates select="k:refreshMode[1]" mode="text"/>
          <xsl:apply-templates select="k:refreshInterval[1]" mode="text"/>
          <xsl:apply-templates select="k:viewRefreshTime[1]" mode="text"/>
          <xsl:apply-templates select="k:viewBoundScale[1]" mode="text"/>
          <xsl:apply-templates select="k:viewFormat[1]" mode="text"/>
          <xsl:apply-templates select="k:httpQuery[1]" mode="text"/>
        </Icon>
      </xsl:for-each>
      <xsl:apply-templates select="k:altitude[1]" mode="text"/>
      <xsl:apply-templates select="k:altitudeMode[1]" mode="text"/>
      <xsl:for-each select="k:LatLonBox[1]">
        <LatLonBox>
          <xsl:apply-templates select="k:north[1]" mode="text"/>
          <xsl:apply-templates select="k:south[1]" mode="text"/>
          <xsl:apply-templates select="k:east[1]" mode="text"/>
          <xsl:apply-templates select="k:west[1]" mode="text"/>
          <xsl:apply-templates select="k:rotation[1]" mode="text"/>
        </LatLonBox>
      </xsl:for-each>
    </GroundOverlay>
  </xsl:template>

  <xsl:template match="k:NetworkLink" mode="link">
    <NetworkLink>
      <xsl:apply-templates select="k:name[1]" mode="text"/>
      <xsl:copy-of select="k:Link"/>
    </NetworkLink>
  </xsl:template>
</xsl:stylesheet>
